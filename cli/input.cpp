/* Reading a whole file: one buffer, filled by read(2) straight from the
 * file, so that nothing is copied on the way. */
#include "input.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <new>

Buffer::~Buffer()
{
    std::free(data_);
}

void Buffer::reserve(std::size_t cap)
{
    /* realloc moves a large block by remapping its pages, not by copying */
    void *p = std::realloc(data_, cap);
    if (!p)
        throw std::bad_alloc();
    data_ = static_cast<char *>(p);
    cap_ = cap;
}

/* The bytes left in fd when it is a regular file (one more, to see its
 * end), or a first guess. */
static std::size_t expected(int fd)
{
    struct stat st;
    off_t at = lseek(fd, 0, SEEK_CUR);
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && at >= 0 && at < st.st_size)
        return static_cast<std::size_t>(st.st_size - at) + 1;
    return 65536;
}

bool Buffer::read(int fd, int *err)
{
    reserve(expected(fd));
    while (true) {
        if (size_ == cap_) {
            if (cap_ > static_cast<std::size_t>(-1) / 2)
                throw std::bad_alloc();
            reserve(cap_ * 2);
        }
        /* at most 1 GB a call: Windows' read takes an unsigned int */
        std::size_t ask = std::min(cap_ - size_, std::size_t{1} << 30);
        auto got = ::read(fd, data_ + size_, static_cast<unsigned>(ask));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            *err = errno;
            return false;
        }
        if (got == 0)
            return true;
        size_ += static_cast<std::size_t>(got);
    }
}
