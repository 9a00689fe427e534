/* A file's text as lines: its encoding, its line ends, its lines. */
#ifndef VELMORA_IO_TEXT_H
#define VELMORA_IO_TEXT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "../stat/frontend.h"

/* "UTF-16LE", "UTF-16BE", "UTF-32LE" or "UTF-32BE" when the text starts
 * with the byte-order mark of one, or with the NUL bytes that one puts
 * beside an ASCII character; nullptr otherwise. */
const char *wideencoding(std::string_view text);

/* The text without a UTF-8 byte-order mark. */
std::string_view withoutmark(std::string_view text);

/* The lines of a text one after another, each without its end: "\n",
 * "\r\n" or a lone "\r" (old Mac files). */
class textlines {
  public:
    explicit textlines(std::string_view text) : unread(text) {}
    /* false after the last line */
    bool next(std::string_view *line);
    /* the number of the line that next() gave, from 1 */
    std::uint64_t no() const { return lineno; }
    /* the text after that line */
    std::string_view rest() const { return unread; }

  private:
    std::string_view unread;
    std::uint64_t lineno = 0;
};

/* How many lines the text has, at most: its line ends, plus one. */
std::size_t linecount(std::string_view text);

/* The number, from 1, of the line that holds text[at]. */
std::uint64_t lineof(std::string_view text, std::size_t at);

/* Where a text, read a piece at a time, first holds what no series file
 * holds: a NUL byte, or a line longer than MAXLINE (stat/frontend.h). */
class textbounds {
  public:
    /* false when the text so far (the text given before, and more) holds
     * one; each call looks only at what is new */
    bool fine(std::string_view text);
    /* where it is: the NUL byte, or the start of the long line */
    std::size_t at() const { return where; }
    bool nul() const { return isnul; }
    /* what it is, for a message */
    std::string what() const;

  private:
    bool longline(std::string_view text, std::size_t end);
    std::size_t seen = 0, linestart = 0, where = 0;
    bool isnul = false;
};

#endif
