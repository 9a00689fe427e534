/*
 * Runs the program from outside for the tests: run forks and executes VELMORA_CLI with its
 * standard streams on temporary files, then returns the exit status and both outputs. writefile
 * and lines prepare a series as input; csv, number and jsonfield take the output apart. onterminal
 * goes through script(1) instead, for output that appears only on a terminal. A file from
 * writefile is left for the caller to unlink.
 */
#include "harness.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

static std::string slurp(int fd)
{
    std::string s;
    char buf[4096];
    ssize_t got;
    while ((got = read(fd, buf, sizeof buf)) > 0)
        s.append(buf, got);
    close(fd);
    return s;
}

Ran run(const std::vector<std::string> &args, const std::string &input, Out to, const std::string &dir, rlim_t space)
{
    char outname[] = "/tmp/velmora-cli-out-XXXXXX", errname[] = "/tmp/velmora-cli-err-XXXXXX",
         inname[] = "/tmp/velmora-cli-in-XXXXXX";
    int outfd = mkstemp(outname), errfd = mkstemp(errname), infd = mkstemp(inname);
    if (write(infd, input.data(), input.size()) != static_cast<ssize_t>(input.size()))
        ADD_FAILURE() << "cannot write stdin";
    // The child shares this file offset, so without the seek it would start at the end and read an
    // empty input.
    lseek(infd, 0, SEEK_SET);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(infd, 0);
        // Writes to /dev/full fail as on a full disk.
        dup2(to == Out::full ? open("/dev/full", O_WRONLY) : outfd, 1);
        dup2(errfd, 2);
        if (to == Out::closed)
            close(1);
        if (!dir.empty() && chdir(dir.c_str()) != 0)
            _exit(126);
        // Set in the child, so the limit does not touch the test process; a space of 0 sets none.
        struct rlimit lim = {space, space};
        if (space != 0 && setrlimit(RLIMIT_AS, &lim) != 0)
            _exit(126);
        std::vector<char *> argv{const_cast<char *>(VELMORA_CLI)};
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(VELMORA_CLI, argv.data());
        // _exit leaves alone the stdio buffers copied from the parent, which exit would write out
        // a second time.
        _exit(127);
    }
    int status;
    waitpid(pid, &status, 0);
    // A program ended by a signal has no exit status and gives -1.
    Ran r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, "", ""};
    lseek(outfd, 0, SEEK_SET);
    lseek(errfd, 0, SEEK_SET);
    r.out = slurp(outfd);
    r.err = slurp(errfd);
    close(infd);
    unlink(outname);
    unlink(errname);
    unlink(inname);
    return r;
}

std::string writefile(const std::string &text)
{
    char name[] = "/tmp/velmora-series-XXXXXX";
    int fd = mkstemp(name);
    if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        ADD_FAILURE() << "cannot write " << name;
    close(fd);
    return name;
}

std::string lines(const std::vector<double> &x)
{
    std::ostringstream ss;
    ss.precision(17);
    for (double v : x)
        ss << v << "\n";
    return ss.str();
}

std::vector<std::vector<std::string>> csv(const std::string &text)
{
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::string f;
        std::istringstream ls(line);
        while (std::getline(ls, f, ','))
            fields.push_back(f);
        // getline yields nothing after a last comma: "a,b," gives two fields, and the empty third
        // is added here.
        if (!line.empty() && line.back() == ',')
            fields.push_back("");
        rows.push_back(fields);
    }
    return rows;
}

double number(const std::string &s)
{
    return std::strtod(s.c_str(), nullptr); /* reads nan, inf, -inf as well */
}

std::vector<std::string> jsonfield(const std::string &text, const std::string &key)
{
    std::vector<std::string> out;
    std::string pat = "\"" + key + "\": ";
    for (size_t pos = text.find(pat); pos != std::string::npos; pos = text.find(pat, pos + 1)) {
        size_t a = pos + pat.size();
        // The value is kept as written, quotes included, and stops at the first comma or brace,
        // even one inside a string.
        size_t b = text.find_first_of(",}", a);
        out.push_back(text.substr(a, b - a));
    }
    return out;
}

std::string onterminal(const std::string &args, const std::string &before, const std::string &after)
{
    // stdout is thrown away, so what comes back is what reaches the terminal by stderr, plus the
    // output of the command in after. The command stands in single quotes, so the arguments must
    // contain none.
    std::string cmd =
        "/usr/bin/script -qec '" + before + VELMORA_CLI + " " + args + " > /dev/null" + after + "' /dev/null";
    std::FILE *p = popen(cmd.c_str(), "r");
    if (!p)
        return "";
    std::string tty;
    char buf[4096];
    size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, p)) > 0)
        tty.append(buf, got);
    pclose(p);
    return tty;
}
