/* The command-line program run as a user runs it, in a process of its
 * own: its status, standard output and standard error; and the input it
 * reads and the output it writes, made and taken apart. */
#ifndef VELMORA_TESTS_HARNESS_H
#define VELMORA_TESTS_HARNESS_H

#include <sys/resource.h>

#include <string>
#include <vector>

struct Ran {
    int status;
    std::string out, err;
};

/* Where the program's standard output goes. */
enum class Out { captured, full, closed };

/* Runs the program with args, feeding `input` on stdin, in the directory
 * `dir` when one is given, with at most `space` bytes of address space
 * when that is not 0. */
Ran run(const std::vector<std::string> &args, const std::string &input = "", Out to = Out::captured,
        const std::string &dir = "", rlim_t space = 0);

/* A new file of /tmp holding text: its name. */
std::string writefile(const std::string &text);

/* The values one a line, each to 17 digits. */
std::string lines(const std::vector<double> &x);

/* The fields of each line of a csv text (no quotes). */
std::vector<std::vector<std::string>> csv(const std::string &text);

/* A field read as a double: nan, inf and -inf as well. */
double number(const std::string &s);

/* The value of "key": in each object of the json text, in order. */
std::vector<std::string> jsonfield(const std::string &text, const std::string &key);

/* The program's stderr as a terminal shows it, through script(1); `before`
 * goes before the program in the command, `after` after it. */
std::string onterminal(const std::string &args, const std::string &before = "", const std::string &after = "");

#endif
