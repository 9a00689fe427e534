/* Encodings, line ends and lines of a series file. */
#include "text.h"

#include <cstring>

// Recognizes text in a wide encoding, drops a UTF-8 mark, and splits, numbers and bounds lines.
// The splitter hands out views into the caller's text, which must outlive them, and keeps only the
// unread rest and a line number; finding the line of an offset runs that splitter over the text up
// to it. The bounds check keeps its position between calls, so the text it gets must grow at the
// end and keep what came before.
const char *wideencoding(std::string_view t)
{
    auto is = [&](const char *mark, std::size_t len) { return t.size() >= len && t.compare(0, len, mark, len) == 0; };
    auto zero = [&](std::size_t i) { return t[i] == '\0'; };
    // UTF-32LE has to be tried before UTF-16LE: its mark FF FE 00 00 begins with the UTF-16LE mark
    // FF FE, and "A" followed by three NULs also passes the two-byte test.
    if (is("\xFF\xFE\0\0", 4) || (t.size() >= 4 && !zero(0) && zero(1) && zero(2) && zero(3)))
        return "UTF-32LE";
    if (is("\0\0\xFE\xFF", 4) || (t.size() >= 4 && zero(0) && zero(1) && zero(2) && !zero(3)))
        return "UTF-32BE";
    if (is("\xFF\xFE", 2) || (t.size() >= 2 && !zero(0) && zero(1)))
        return "UTF-16LE";
    if (is("\xFE\xFF", 2) || (t.size() >= 2 && zero(0) && !zero(1)))
        return "UTF-16BE";
    return nullptr;
}

std::string_view withoutmark(std::string_view text)
{
    return text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? text.substr(3) : text;
}

bool textlines::next(std::string_view *line)
{
    if (unread.empty())
        return false;
    const char *p = unread.data(), *end = p + unread.size(), *q = p;
    while (q < end && *q != '\n' && *q != '\r')
        q++;
    *line = std::string_view(p, static_cast<std::size_t>(q - p));
    // A "\r\n" is stepped over as one end; taken as two, "a\r\nb" would give an empty line between
    // "a" and "b".
    if (q < end)
        q += *q == '\r' && q + 1 < end && q[1] == '\n' ? 2 : 1;
    unread = std::string_view(q, static_cast<std::size_t>(end - q));
    lineno++;
    return true;
}

static std::size_t count(std::string_view text, char c)
{
    std::size_t n = 0;
    const char *p = text.data(), *end = p + text.size();
    while ((p = static_cast<const char *>(std::memchr(p, c, static_cast<std::size_t>(end - p))))) {
        n++;
        p++;
    }
    return n;
}

std::size_t linecount(std::string_view text)
{
    /* each "\r\n" counts twice: a bound, not the count */
    return count(text, '\n') + count(text, '\r') + 1;
}

std::uint64_t lineof(std::string_view text, std::size_t at)
{
    textlines lines(text.substr(0, at + 1));
    std::string_view line;
    while (lines.next(&line)) {
    }
    return lines.no();
}

/* Whether the line from linestart to end, cut at any lone '\r' (old Mac
 * files), has a piece longer than MAXLINE; linestart moves past the last cut. */
bool textbounds::longline(std::string_view text, std::size_t end)
{
    // A line of exactly MAXLINE bytes before "\r\n" passes: with the '\r' it is one byte over, but
    // the cut there leaves an empty piece. The test cr >= end also covers npos, when no '\r' is
    // left.
    while (end - linestart > MAXLINE) {
        std::size_t cr = text.find('\r', linestart);
        if (cr >= end || cr - linestart > MAXLINE) {
            where = linestart;
            return true;
        }
        linestart = cr + 1;
    }
    return false;
}

bool textbounds::fine(std::string_view text)
{
    const char *p = text.data();
    std::size_t from = seen, end = text.size();
    // Only the scan starts at the new bytes; linestart stays at the start of the open line, so a
    // line spread over several calls is measured whole.
    seen = end;
    if (const void *z = std::memchr(p + from, '\0', end - from)) {
        isnul = true;
        where = static_cast<std::size_t>(static_cast<const char *>(z) - p);
        return false;
    }
    for (const char *q; (q = static_cast<const char *>(std::memchr(p + from, '\n', end - from))); from = linestart) {
        std::size_t nl = static_cast<std::size_t>(q - p);
        if (longline(text, nl))
            return false;
        linestart = nl + 1;
    }
    // The last line is measured before its end has come, so an overlong one is reported without
    // reading on to its newline.
    return !longline(text, end);
}

std::string textbounds::what() const
{
    if (isnul)
        return "a NUL byte: this is not a text file";
    return "a line longer than " + std::to_string(MAXLINE) + " bytes, the most a line may have";
}
