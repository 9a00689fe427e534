/*
 * Points descriptor 1 at a temporary file from capturebegin to captureend, and compares doubles by
 * their bytes. The real stdout is kept in one static, so captures cannot nest.
 */
#include "capture.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

static int savedstdout = -1;

std::string capturebegin()
{
    char name[] = "/tmp/velmora-out-XXXXXX";
    int fd = mkstemp(name);
    // Text still buffered from before would otherwise land in the file.
    std::fflush(stdout);
    savedstdout = dup(1);
    dup2(fd, 1);
    close(fd);
    return name;
}

std::string captureend(const std::string &file)
{
    std::fflush(stdout);
    dup2(savedstdout, 1);
    close(savedstdout);
    std::ifstream in(file);
    std::stringstream ss;
    ss << in.rdbuf();
    std::remove(file.c_str());
    return ss.str();
}

bool samedouble(double a, double b)
{
    if (std::isnan(a) && std::isnan(b))
        return true;
    // Unlike ==, this tells 0.0 from -0.0.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

