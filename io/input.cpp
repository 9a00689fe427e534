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

inputbuffer::~inputbuffer()
{
    std::free(data);
}

void inputbuffer::reserve(std::size_t want)
{
    /* realloc moves a large block by remapping its pages, not by copying */
    void *p = std::realloc(data, want);
    if (!p)
        throw std::bad_alloc();
    data = static_cast<char *>(p);
    cap = want;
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

bool inputbuffer::read(int fd, int *err)
{
    constexpr std::size_t PIECE = std::size_t(1) << 20;
    std::size_t limit = most();
    textbounds bounds;
    reserve(std::min(expected(fd), limit));
    while (bounds.fine(text())) {
        if (size == cap) {
            if (cap >= limit)
                throw std::bad_alloc();
            reserve(std::min(cap * 2, limit));
        }
        /* a piece at a time, so that a NUL byte or long line stops the
         * reading where it is (and under 1 GB a call, as Windows' read
         * takes an unsigned int) */
        auto got = ::read(fd, data + size, static_cast<unsigned>(std::min(cap - size, PIECE)));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            *err = errno;
            return false;
        }
        if (got == 0) {
            isclean = true;
            return true;
        }
        size += static_cast<std::size_t>(got);
    }
    return true;
}
