/*
 * The host functions a module calls back, and the call that runs a module
 * function as the interpreter would.  A failed check writes one line naming
 * the function, the argument (counted from 1), what was expected and what
 * was found, then jumps back to ox_call: nothing after the check runs.
 * Type tests look at the low 8 bits of the type word only; each call into
 * a host function is recorded for ox_hostcalls.
 */
#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "internal.h"
#include "standin.h"

static char lasterror[512];
static std::jmp_buf *abandon;    /* where a failed check returns to */
static const char *calling = ""; /* the function being called */
static int callargs;             /* its number of arguments */
static int quiet;                /* failures are not written to stderr */

/* The host functions called during the latest ox_call; `ncalls` counts on
 * past the room there is. */
static OxHostCall calls[32];
static int ncalls;

static void record(int fn, const OxValue *pv, int a, int b, int c = 0, int d = 0)
{
    if (ncalls < static_cast<int>(sizeof calls / sizeof calls[0]))
        calls[ncalls] = OxHostCall{fn, pv, {a, b, c, d}};
    ncalls++;
}

int ox_hostcalls(OxHostCall *out, int max)
{
    int stored = static_cast<int>(sizeof calls / sizeof calls[0]);
    for (int i = 0; i < ncalls && i < max && i < stored; i++)
        out[i] = calls[i];
    return ncalls;
}

void seterror(const char *fmt, ...)
{
    std::va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(lasterror, sizeof lasterror, fmt, ap);
    va_end(ap);
}

const char *ox_lasterror(void)
{
    return lasterror;
}

void ox_quiet(int on)
{
    quiet = on;
}

/* The failure line on stderr, then back to ox_call. */
[[noreturn]] static void abandoncall()
{
    if (!quiet) {
        std::fprintf(stderr, "%s\n", lasterror);
        std::fflush(stderr);
    }
    if (!abandon)
        std::abort();
    std::longjmp(*abandon, 1);
}

static const char *typename_(const OxValue *v, char *buf, std::size_t len)
{
    switch (OxTypeCode(v, 0)) {
    case OX_INT:
        return "an integer";
    case OX_DOUBLE:
        return "a double";
    case OX_MATRIX:
        std::snprintf(buf, len, "a %d x %d matrix", OxMatr(v, 0), OxMatc(v, 0));
        return buf;
    default:
        std::snprintf(buf, len, "a value of type %d", OxTypeCode(v, 0));
        return buf;
    }
}

[[noreturn]] static void fail(int arg, const char *expected, const char *found)
{
    seterror("%s: argument %d: expected %s, found %s", calling, arg + 1, expected, found);
    abandoncall();
}

/* The argument, or a failure when the call did not pass that many. */
static OxValue *argument(OxValue *pv, int arg, const char *expected)
{
    if (arg < 0 || arg >= callargs)
        fail(arg, expected, "no argument");
    return &pv[arg];
}

extern "C" STANDIN_API void OXCALL OxLibCheckType(int type, OxValue *pv, int first, int last)
{
    static const char *const expected[] = {"", "an integer", "a double", "a matrix"};
    record(OX_CHECKTYPE, pv, type, first, last);
    const char *want = type >= 1 && type <= 3 ? expected[type] : "a value of an unknown type";
    for (int a = first; a <= last; a++) {
        OxValue *v = argument(pv, a, want);
        int code = OxTypeCode(v, 0);
        if (code == type)
            continue;
        if (type == OX_DOUBLE && code == OX_INT) {
            /* converted in place; the flags stay */
            double d = OxInt(v, 0);
            v->type = (v->type & ~OX_TYPEMASK) | OX_DOUBLE;
            OxDbl(v, 0) = d;
            continue;
        }
        char buf[64];
        fail(a, want, typename_(v, buf, sizeof buf));
    }
}

extern "C" STANDIN_API void OXCALL OxLibCheckMatrixSize(OxValue *pv, int first, int last, int rows, int cols)
{
    record(OX_CHECKMATRIXSIZE, pv, first, last, rows, cols);
    char want[64];
    std::snprintf(want, sizeof want, "a %d x %d matrix", rows, cols);
    for (int a = first; a <= last; a++) {
        OxValue *v = argument(pv, a, want);
        if (OxTypeCode(v, 0) == OX_MATRIX && OxMatr(v, 0) == rows && OxMatc(v, 0) == cols)
            continue;
        char buf[64];
        fail(a, want, typename_(v, buf, sizeof buf));
    }
}

extern "C" STANDIN_API void OXCALL OxLibValMatMalloc(OxValue *pv, int rows, int cols)
{
    record(OX_VALMATMALLOC, pv, rows, cols);
    if (ox_setmatrix(pv, rows, cols, nullptr) != 0) {
        char why[sizeof lasterror];
        std::snprintf(why, sizeof why, "%s", lasterror);
        seterror("%s: %s", calling, why);
        abandoncall();
    }
}

int ox_call(OxFunction fn, const char *name, OxValue *rtn, OxValue *args, int nargs)
{
    std::jmp_buf here;
    std::jmp_buf *outer = abandon;
    const char *outername = calling;
    int outerargs = callargs;
    lasterror[0] = '\0';
    ncalls = 0;
    if (rtn)
        rtn->type |= OX_HOSTFLAGS;
    for (int a = 0; a < nargs; a++)
        args[a].type |= OX_HOSTFLAGS;
    abandon = &here;
    calling = name;
    callargs = nargs;
    int status = 0;
    if (setjmp(here) == 0)
        fn(rtn, args, nargs);
    else
        status = -1;
    abandon = outer;
    calling = outername;
    callargs = outerargs;
    return status;
}
