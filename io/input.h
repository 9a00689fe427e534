/* The bytes of a file, or of standard input, read whole into one buffer. */
#ifndef VELMORA_IO_INPUT_H
#define VELMORA_IO_INPUT_H

#include <cstddef>
#include <string_view>

class inputbuffer {
  public:
    inputbuffer() = default;
    ~inputbuffer();
    inputbuffer(const inputbuffer &) = delete;
    inputbuffer &operator=(const inputbuffer &) = delete;

    /* Everything left to read from fd, in one allocation the size of a
     * regular file (grown by doubling for a pipe or a terminal), up to the
     * first NUL byte or line longer than MAXLINE (text.h) when there is
     * one.  False with errno's value in *err when a read fails;
     * std::bad_alloc when the memory cannot be had or the text would take
     * more than half the machine's. */
    bool read(int fd, int *err);
    std::string_view text() const { return {data, size}; }
    /* whether read reached the end with no NUL byte or long line seen */
    bool clean() const { return isclean; }

  private:
    void reserve(std::size_t want);
    char *data = nullptr;
    std::size_t size = 0, cap = 0;
    bool isclean = false;
};

#endif
