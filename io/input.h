/* The bytes of a file, or of standard input, read whole into one buffer. */
#ifndef VELMORA_IO_INPUT_H
#define VELMORA_IO_INPUT_H

#include <cstddef>
#include <string_view>

class Buffer {
  public:
    Buffer() = default;
    ~Buffer();
    Buffer(const Buffer &) = delete;
    Buffer &operator=(const Buffer &) = delete;

    /* Everything left to read from fd, in one allocation the size of a
     * regular file (grown by doubling for a pipe or a terminal), up to the
     * first NUL byte or line longer than MAXLINE (text.h) when there is
     * one.  False with errno's value in *err when a read fails;
     * std::bad_alloc when the memory cannot be had or the text would take
     * more than half the machine's. */
    bool read(int fd, int *err);
    std::string_view text() const { return {data_, size_}; }
    /* whether read reached the end with no NUL byte or long line seen */
    bool clean() const { return clean_; }

  private:
    void reserve(std::size_t cap);
    char *data_ = nullptr;
    std::size_t size_ = 0, cap_ = 0;
    bool clean_ = false;
};

#endif
