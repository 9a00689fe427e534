/*
 * velmora: the BDS test of a series from the command line, through the
 * same routines as the Ox module, linked in.
 */
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include "../stat/run.h"
#include "../stat/shortest.h"
#include "../io/degenerate.h"
#include "../io/report.h"
#include "../io/series.h"
#include "../io/shown.h"
#include "failure.h"
#include "options.h"
#include "progress.h"

#ifndef VELMORA_VERSION
#define VELMORA_VERSION "unknown"
#endif

/* The help; its limits and defaults are the core's, filled in where a
 * line shows @. */
static const char *const usagelines[] = {
    "usage: velmora [options] [FILE]",
    "The BDS test of the series in FILE ('-' or nothing: standard input).",
    "",
    "  -m, --max-dim M       largest embedding dimension, @ ... @ (default @)",
    "  -e, --eps LIST        radius in the series' units; a comma-separated list",
    "                        runs one test per radius",
    "  -s, --eps-sd LIST     radius as multiples of the sample standard deviation",
    "                        (default @)",
    "      --eps-pairs LIST  radius at which this share of the pairs (0 ... 1) is",
    "                        within it",
    "      --eps-range LIST  radius as fractions of the series' range (max - min)",
    "                        Only one of --eps, --eps-sd, --eps-pairs, --eps-range.",
    "  -c, --column LIST     column K (1-based), or the column headed K; a",
    "                        comma-separated list tests each (-c 2,4,SP500)",
    "      --all-columns     test every column of numbers",
    "      --trim-missing    drop the missing values before a column's first",
    "                        value and after its last (never one between two)",
    "  -f, --format FMT      table (default), csv or json",
    "  -p, --permutations B  add a permutation p-value from B reorderings",
    "      --seed S          seed of the reorderings (default @)",
    "  -t, --threads N       use at most N threads (default: every core)",
    "  -h, --help            this text",
    "      --version         the version",
    "",
    "Input: numbers one per line, or a table delimited by tabs, semicolons",
    "(with decimal commas or points), commas or spaces, every row as wide as",
    "the first, with an optional header line (R's write.table header, one",
    "name short, over row names too).  Lines starting with '#' are skipped,",
    "and blank lines before and after the values; a blank line, an empty",
    "cell, NA or an error value (#N/A) among them is a missing value, refused.",
};

// The values replace the @ marks in the order they are met: three on the --max-dim line, then
// --eps-sd, then --seed. A line with a new @ needs its value at the same place in this list, or
// the later ones shift and the index runs past the end.
static std::string usage()
{
    const std::string filled[] = {std::to_string(MINDIMENSION), std::to_string(MAXDIM), std::to_string(DEFAULTMAXDIM),
                                  shortest(DEFAULTSD), std::to_string(DEFAULTSEED)};
    std::string text;
    std::size_t next = 0;
    for (const char *line : usagelines) {
        for (const char *c = line; *c; c++)
            text += *c == '@' ? filled[next++] : std::string(1, *c);
        text += '\n';
    }
    return text;
}

// The callers give status 2 for arguments, input or requests that are refused, and 1 for memory
// that runs out. std::exit flushes the standard streams but does not destroy the local objects of
// the functions still running.
[[noreturn]] static void die(int status, const std::string &msg)
{
    std::fprintf(stderr, "velmora: %s\n", msg.c_str());
    std::exit(status);
}

/* Standard output flushed; a write that failed at any point is reported. */
static int finish()
{
    // Cleared so that an old error is not blamed on the output. When an earlier write failed but
    // this flush succeeds, only ferror tells of it and errno may still be 0, hence the plain
    // "write error".
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return 0;
    std::fprintf(stderr, "velmora: writing output: %s\n", errno ? std::strerror(errno) : "write error");
    return 1;
}

static seriescolumns readinput(const options &o)
{
    seriescolumns c;
    std::string error;
    // Set before the file is opened, so that an exception thrown while reading is reported by
    // unexpected() with this stage's name.
    doing("reading " + sourcename(o.in.name));
    if (!readcolumns(o.in, &c, &error))
        die(2, error);
    return c;
}

/* How messages name the series: the file, and the column when several are
 * tested. */
static std::string seriesname(const std::string &file, const seriescolumns &c, std::size_t k)
{
    return c.values.size() > 1 ? file + ", column " + shownname(c.names[k]) : file;
}

/* The run through the front-end core, the series spread over the threads,
 * with the progress line stepping once for each test call. */
static std::vector<bdsreport> runtests(const options &o, const seriescolumns &c)
{
    doing(c.values.size() > 1 ? "running the tests" : "running the test");
    std::string name = sourcename(o.in.name), error;
    std::vector<panelseries> panel;
    // The panel points into the vectors of c without copying their values, so c must stay alive
    // and unchanged until panelrun returns. Its order is that of c.values, which lets program()
    // pair result k with c.names[k].
    for (std::size_t k = 0; k < c.values.size(); k++)
        panel.push_back({c.values[k].data(), static_cast<std::int64_t>(c.values[k].size()), seriesname(name, c, k)});
    bdsrequest rq = o.rq;
    // The total is the calls of one series times the number of series: 4 calls on 3 columns make
    // 12 steps.
    progressline bar(requestcalls(rq) * static_cast<std::int64_t>(panel.size()));
    // The callback holds a reference to bar, so it may be called only while this function runs.
    // Its argument is ignored, since each call of it counts as one step.
    rq.progress = [&bar](std::int64_t) { bar.step(); };
    std::vector<bdsreport> r;
    std::size_t which = 0;
    bdsoutcome outcome = bdsoutcome::refused;
    try {
        outcome = panelrun(panel, rq, programnames(name.c_str()), &r, &error, &which);
    } catch (const std::bad_alloc &) {
        // Gives up the results gathered so far before the message, which needs memory itself, is
        // put together.
        r.clear();
        die(1, nomemory(panel, rq, "-t 1"));
    }
    // Any outcome but done ends the program here, so the caller gets results only of a run that
    // was carried through.
    if (outcome != bdsoutcome::done)
        die(2, error);
    return r;
}

// Takes the steps in order: options, kernel facts, input, tests, notes, report. Bad arguments,
// unreadable input and refused runs leave through die(); other exceptions pass up to main.
static int program(int argc, char **argv)
{
    options o;
    std::string error;
    if (!parseoptions(argc, argv, &o, &error))
        die(2, error + " (see velmora --help)");
    if (o.action == options::help)
        std::fputs(usage().c_str(), stdout);
    kernelfacts kernels = kernelsets();
    if (!kernels.note.empty())
        std::fprintf(stderr, "velmora: warning: %s\n", kernels.note.c_str());
    if (o.action == options::version)
        std::printf("velmora %s\nkernel set: %s (this processor runs %s)\n", VELMORA_VERSION, kernels.inuse.c_str(),
                    kernels.runs.c_str());
    // Help and version end here, before any input is opened. They too return through finish(), so
    // a failed write of their text gives status 1.
    if (o.action != options::test)
        return finish();

    // Printed before the input is read, so a doubtful radius list is pointed out ahead of a long
    // run.
    for (const std::string &w : o.warnings)
        std::fprintf(stderr, "velmora: %s\n", w.c_str());
    seriescolumns c = readinput(o);
    std::vector<bdsreport> res = runtests(o, c);
    doing("writing the results");
    std::vector<report> reports;
    std::string source = o.in.name == "-" ? STDINNAME : o.in.name;
    // One report for each column, and one possible note for each of its radii. The notes go to
    // standard error, so csv or json on standard output holds the reports alone.
    for (std::size_t k = 0; k < res.size(); k++) {
        for (std::size_t e = 0; e < res[k].eps.size(); e++) {
            std::string note = degenerate(res[k].c1[e], res[k].N, res[k].eps[e]);
            // The column is named only when there are several, the rule seriesname() follows too.
            std::string which = res.size() > 1 ? "column " + shownname(c.names[k]) + ": " : "";
            if (!note.empty())
                std::fprintf(stderr, "velmora: %s%s\n", which.c_str(), note.c_str());
        }
        reports.push_back(reportof(source, c.names[k], res[k], programnames("")));
    }
    // With --all-columns the list form is written even if just one column was tested, so the
    // layout depends on the option and not on what the file holds. The other branch takes
    // reports[0] and so counts on a finished run having given at least one report.
    if (o.in.all || reports.size() > 1)
        writereports(stdout, reports, o.format);
    else
        writereport(stdout, reports[0], o.format);
    return finish();
}

/* Whatever fails, one line and a status: nothing escapes to abort. */
int main(int argc, char **argv)
{
#if defined(_WIN32)
    /* the bytes as on Linux: no CR before each LF written, none taken out
     * and no end at Ctrl-Z in a series read from standard input */
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    // Memory failures inside panelrun are met in runtests() with a message of their own; those
    // from other stages arrive here. unexpected() has to be called inside the handler, while the
    // exception is still current.
    try {
        return program(argc, argv);
    } catch (...) {
        return unexpected();
    }
}
