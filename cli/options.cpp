/* Reading the command line.  Each option is one row of the table below and
 * one case of setoption(); short options cluster (-m3, -fcsv), long ones
 * take abbreviations that are not ambiguous and "=value". */
#include "options.h"

#include <charconv>

#include "../io/shown.h"
#include "../io/typed.h"

namespace {

// Ties a row of optdefs to its case in setoption(). The values are not used as indexes, so their
// order is free, but a new option needs an id, a row and a case.
enum optionid {
    DIMENSION,
    EPS,
    EPSSD,
    EPSPAIRS,
    EPSRANGE,
    COLUMN,
    ALLCOLUMNS,
    TRIM,
    FORMAT,
    PERMUTATIONS,
    SEED,
    THREADS,
    HELP,
    VERSION
};

struct optdef {
    optionid id;
    char shortname; /* 0: none */
    const char *longname;
    bool takesvalue;
};

// longoption() lists the candidates of an ambiguous name in this order. Short letters must be
// unique, as shortoptions() keeps the last row that matches.
const optdef optdefs[] = {
    {DIMENSION, 'm', "max-dim", true},      {EPS, 'e', "eps", true},   {EPSSD, 's', "eps-sd", true},
    {EPSPAIRS, 0, "eps-pairs", true},    {EPSRANGE, 0, "eps-range", true},
    {COLUMN, 'c', "column", true},       {ALLCOLUMNS, 0, "all-columns", false}, {TRIM, 0, "trim-missing", false},
    {FORMAT, 'f', "format", true},       {PERMUTATIONS, 'p', "permutations", true},
    {SEED, 0, "seed", true},             {THREADS, 't', "threads", true}, {HELP, 'h', "help", false},
    {VERSION, 0, "version", false},
};

// The place in argv, shared by the functions that read it: takevalue() moves next past a value, so
// the loop in parseoptions() does not see that value as an argument.
struct parser {
    int argc;
    char **argv;
    int next; /* the argument after the one being read */
    std::string *error;

    // Returns false so that a caller can set the message and leave in one statement.
    bool failwith(const std::string &msg)
    {
        *error = msg;
        return false;
    }
};

} // namespace

static bool integer(const std::string &opt, const std::string &text, long lo, long hi, long *v, std::string *error)
{
    const char *end = text.data() + text.size();
    // from_chars takes no leading blank or '+' and ignores the locale. A number too large for a
    // long sets ec, and "4x" stops before end; both are refused below.
    auto res = std::from_chars(text.data(), end, *v);
    if (res.ec == std::errc() && res.ptr == end && *v >= lo && *v <= hi)
        return true;
    *error = opt + " wants a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) + ", not '" +
             shown(text) + "'";
    return false;
}

static const char *const radiusoptions[] = {"--eps", "--eps-sd", "--eps-pairs", "--eps-range"};

/* A list that reads as one number written with a decimal comma: two
 * fields of digits alone, as "1,5" or "0,25" are. */
static bool decimalcomma(const std::string &list)
{
    // "1,5" passes. "1.5,2" does not, since its first character that is no digit is the point, nor
    // does "1,2,3" with its second comma, nor "1," with nothing after it.
    size_t comma = list.find(',');
    const char *digits = "0123456789";
    return comma != std::string::npos && comma > 0 && comma + 1 < list.size() &&
           list.find_first_not_of(digits) == comma && list.find_first_not_of(digits, comma + 1) == std::string::npos;
}

/* The radii of one kind: one kind a run, the core's rule (a second list
 * of the same kind takes the first one's place). */
static bool radiusoption(const std::string &as, const std::string &value, radiuskind kind, options *o,
                         std::string *error)
{
    // One flag for each kind: the one asked for now and the one accepted earlier. After --eps 1,
    // --eps-sd 2 sets two flags and --eps 2 just one, which is how radiuschoice can tell a clash
    // from a repeat.
    bool given[4] = {};
    given[static_cast<int>(kind)] = true;
    if (o->radiusnamed)
        given[static_cast<int>(o->rq.kind)] = true;
    if (!radiuschoice(given, programnames(""), &kind, error))
        return false;
    o->radiusnamed = true;
    o->rq.kind = kind;
    // Only a warning: "1,5" still runs at 1 and at 5, and the text offers "1.5" as the other
    // reading.
    if (decimalcomma(value))
        o->warnings.push_back(as + " " + shown(value) + " runs two tests, at " + value.substr(0, value.find(',')) +
                              " and " + value.substr(value.find(',') + 1) + "; for one at " +
                              value.substr(0, value.find(',')) + "." + value.substr(value.find(',') + 1) +
                              ", write a decimal point");
    return numberlist(as, value, &o->rq.given, error);
}

// Stores one option in o, or returns false with the message in *error. Some cases write the
// message before they know whether it is needed, so *error means something only after false.
static bool setoption(const optdef &s, const std::string &as, const std::string &value, options *o, std::string *error)
{
    long v = 0;
    switch (s.id) {
    case DIMENSION:
        return numberfield(as, value, &o->rq.maxdim, error);
    case EPS:
        return radiusoption(as, value, radiuskind::eps, o, error);
    case EPSSD:
        return radiusoption(as, value, radiuskind::sd, o, error);
    case EPSPAIRS:
        return radiusoption(as, value, radiuskind::pairs, o, error);
    case EPSRANGE:
        return radiusoption(as, value, radiuskind::range, o, error);
    case COLUMN:
        *error = as + " is given twice; give the columns as one list (-c 2,4,SP500)";
        if (o->columngiven)
            return false;
        o->columngiven = true;
        o->in.column = value;
        return true;
    case ALLCOLUMNS:
        o->in.all = true;
        return true;
    // The input reader and the test request each have a trim flag of their own, and the two must
    // agree.
    case TRIM:
        o->in.trim = true;
        o->rq.trim = true;
        return true;
    case FORMAT:
        // An unknown word falls through to table here, but the return below refuses it, so that
        // format is not used.
        o->format = value == "csv" ? reportformat::csv : value == "json" ? reportformat::json : reportformat::table;
        *error = as + " wants table, csv or json, not '" + shown(value) + "'";
        return value == "table" || value == "csv" || value == "json";
    case PERMUTATIONS:
        return numberfield(as, value, &o->rq.permutations, error);
    case SEED:
        return numberfield(as, value, &o->rq.seed, error);
    case THREADS:
        // The right side of && runs only when the number was accepted; the comma operator stores
        // it and yields true.
        return integer(as, value, 1, MAXTHREADS, &v, error) && ((o->rq.threads = static_cast<int>(v)), true);
    case HELP:
        o->action = options::help;
        return true;
    case VERSION:
        o->action = options::version;
        return true;
    }
    return false;
}

/* The value of an option that takes one: the rest of its argument, or the
 * next argument whatever it looks like. */
static bool takevalue(parser &p, const std::string &as, const std::string &rest, bool hasrest, std::string *value)
{
    // hasrest tells "--eps=" from "--eps": the first has an empty value, the second takes the next
    // argument. That argument may begin with '-', so "-e -1" reads "-1" as the radius and not as
    // an option.
    if (hasrest) {
        *value = rest;
        return true;
    }
    if (p.next >= p.argc)
        return p.failwith("option " + as + " needs a value");
    *value = p.argv[p.next++];
    return true;
}

/* --name, --name=value or --abbreviation */
static bool longoption(parser &p, const std::string &arg, options *o)
{
    size_t eq = arg.find('=');
    // For "--eps=0.5" eq is 5, and the three characters from position 2 give "eps".
    std::string name = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2), typed = "--" + name;
    const optdef *found = nullptr;
    std::string candidates;
    for (const optdef &s : optdefs) {
        std::string full = s.longname;
        // An exact name wins over longer ones that begin with it: "--eps" is also the start of
        // "--eps-sd". Clearing the candidates drops any gathered so far, so the ambiguity test
        // below lets it through.
        if (full == name) {
            found = &s;
            candidates.clear();
            break;
        }
        // An empty name, as in "--=3", would be the start of every option, so it matches none.
        if (!name.empty() && full.compare(0, name.size(), name) == 0) {
            candidates += (candidates.empty() ? "--" : ", --") + full;
            found = found ? found : &s;
        }
    }
    if (!found)
        return p.failwith("unknown option " + shown(typed));
    // A comma appears only once a second candidate has been added, as no long name contains one.
    // "--t" fits --trim-missing and --threads and is refused; "--th" fits one and is taken.
    if (candidates.find(',') != std::string::npos)
        return p.failwith("option " + shown(typed) + " is ambiguous: " + candidates);
    std::string as = std::string("--") + found->longname, value;
    if (!found->takesvalue && eq != std::string::npos)
        return p.failwith("option " + as + " takes no value: " + shown(arg));
    // Without '=' eq is npos, and eq + 1 wraps to 0: substr then gives the whole argument, which
    // takevalue() ignores because hasrest is false.
    if (found->takesvalue && !takevalue(p, as, arg.substr(eq + 1), eq != std::string::npos, &value))
        return false;
    return setoption(*found, as, value, o, p.error);
}

/* -x, -xVALUE, -x VALUE, or a cluster of options without values */
static bool shortoptions(parser &p, const std::string &arg, options *o)
{
    for (size_t i = 1; i < arg.size(); i++) {
        const optdef *found = nullptr;
        for (const optdef &s : optdefs)
            if (s.shortname != 0 && s.shortname == arg[i])
                found = &s;
        std::string as = std::string("-") + arg[i], value;
        if (!found)
            return p.failwith("unknown option " + shown(as) + (arg.size() > 2 ? " in " + shown(arg) : ""));
        // In "-m3" the "3" is the value; with nothing after the letter, takevalue() turns to the
        // next argument.
        bool hasrest = i + 1 < arg.size();
        if (found->takesvalue && !takevalue(p, as, arg.substr(i + 1), hasrest, &value))
            return false;
        if (!setoption(*found, as, value, o, p.error))
            return false;
        // An option with a value has used up the rest of the argument, so its characters must not
        // be read as letters. Help ends the reading as well.
        if (found->takesvalue || o->action != options::test)
            return true;
    }
    return true;
}

// Hands the core the option names as typed here, so that its messages speak of "--max-dim" and the
// like. main.cpp uses it for the run and the reports too.
argnames programnames(const char *series)
{
    return frontnames(series, 1, "--max-dim", "--permutations", "--seed", "-p 999", "--trim-missing", radiusoptions);
}

bool parseoptions(int argc, char **argv, options *o, std::string *error)
{
    parser p{argc, argv, 1, error};
    std::vector<std::string> files;
    bool optionsend = false;
    // Reading stops at the first --help or --version: what follows is not looked at, so "-h
    // --nonsense" still prints the help.
    while (p.next < argc && o->action == options::test) {
        std::string arg = argv[p.next++];
        bool ok = true;
        // An empty argument counts as a file name, since its first character is the closing null.
        // After "--" even "-x" is a file.
        if (optionsend || arg == "-" || arg[0] != '-')
            files.push_back(arg);
        else if (arg == "--")
            optionsend = true;
        else if (arg[1] == '-')
            ok = longoption(p, arg, o);
        else
            ok = shortoptions(p, arg, o);
        if (!ok)
            return false;
    }
    // Comes before the checks below, so help and version are not held up by a request that would
    // be refused.
    if (o->action != options::test)
        return true;
    if (files.size() > 1)
        return p.failwith("one series at a time: unexpected " + shownname(files[1]));
    if (!files.empty())
        o->in.name = files[0];
    // Checked once everything is read, so the order of the two options does not matter.
    if (o->in.all && o->columngiven)
        return p.failwith("give --column or --all-columns, not both");
    // The rules on the numbers are the core's; they are tested here, before any input is read.
    return checkrequest(o->rq, programnames("the series"), p.error);
}
