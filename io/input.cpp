/* Reading a whole file: one buffer, filled by read(2) straight from the
 * file, so that nothing is copied on the way, a piece at a time, so that
 * what no series file holds stops the reading where it is first seen. */
#include "input.h"

#include "text.h"

#include <sys/stat.h>
#include <unistd.h>
#if defined(_WIN32)
#include <windows.h>
#endif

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

/* Half the machine's memory: a text longer than that leaves too little
 * for its values and the test's arrays. */
static std::size_t most()
{
#if defined(_WIN32)
    MEMORYSTATUSEX m{};
    m.dwLength = sizeof m;
    if (!GlobalMemoryStatusEx(&m) || m.ullTotalPhys == 0)
        return static_cast<std::size_t>(-1) / 2;
    return static_cast<std::size_t>(std::min<unsigned long long>(m.ullTotalPhys / 2, static_cast<std::size_t>(-1) / 2));
#else
    long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || size <= 0)
        return static_cast<std::size_t>(-1) / 2;
    return static_cast<std::size_t>(pages) / 2 * static_cast<std::size_t>(size);
#endif
}

bool Buffer::read(int fd, int *err)
{
    constexpr std::size_t PIECE = std::size_t(1) << 20;
    std::size_t limit = most();
    Bounds bounds;
    reserve(std::min(expected(fd), limit));
    while (bounds.fine(text())) {
        if (size_ == cap_) {
            if (cap_ >= limit)
                throw std::bad_alloc();
            reserve(std::min(cap_ * 2, limit));
        }
        /* a piece at a time, so that a NUL byte or long line stops the
         * reading where it is (and under 1 GB a call, as Windows' read
         * takes an unsigned int) */
        auto got = ::read(fd, data_ + size_, static_cast<unsigned>(std::min(cap_ - size_, PIECE)));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            *err = errno;
            return false;
        }
        if (got == 0) {
            clean_ = true;
            return true;
        }
        size_ += static_cast<std::size_t>(got);
    }
    return true;
}
