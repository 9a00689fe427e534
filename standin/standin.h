/*
 * The stand-in host: what the Ox interpreter provides to a module, for the
 * programs and tests that run velmora without Ox.
 *
 * It defines the three host functions of host/oxapi.h, makes and frees host
 * values, loads a module file and calls its functions by name.  A failed
 * check inside a call abandons that call: ox_call returns -1 and the
 * message (one line, also written to stderr) is in ox_lasterror().
 */
#ifndef VELMORA_STANDIN_H
#define VELMORA_STANDIN_H

#include <stddef.h>

#include "../host/oxapi.h"

#if defined(_WIN32)
#define STANDIN_API
#else
#define STANDIN_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The flag bits the stand-in keeps in the upper bits of every value's type
 * word, as the interpreter keeps its own there: a module that compares the
 * whole word with a type code, rather than its low 8 bits, fails. */
#define OX_HOSTFLAGS 0x4100

/* An extension function: return value, argument array, argument count. */
typedef void(OXCALL *OxFunction)(OxValue *rtn, OxValue *args, int nargs);

typedef struct OxModule OxModule;

/* Host values, each with OX_HOSTFLAGS in its type word.  ox_set* replace
 * what the value held; ox_clear frees a matrix and leaves the integer 0. */
STANDIN_API void ox_setint(OxValue *v, int i);
STANDIN_API void ox_setdouble(OxValue *v, double d);
/* rows x cols, from `data` in row order (zeros when data is null).
 * Returns 0, or -1 (with ox_lasterror set) when memory runs out. */
STANDIN_API int ox_setmatrix(OxValue *v, int rows, int cols, const double *data);
STANDIN_API void ox_clear(OxValue *v);

/* Loads a module file; null (with ox_lasterror set) when it cannot. */
STANDIN_API OxModule *ox_load(const char *path);
/* Finds an exported function; null (with ox_lasterror set) when absent. */
STANDIN_API OxFunction ox_find(OxModule *mod, const char *name);
STANDIN_API void ox_unload(OxModule *mod);

/* Calls fn, named `name` in messages, as the interpreter does: the return
 * value and each argument get OX_HOSTFLAGS in their type word first.  0 when
 * it ran to its end, -1 when a host check abandoned it. */
STANDIN_API int ox_call(OxFunction fn, const char *name, OxValue *rtn, OxValue *args, int nargs);

/* A host function that the module called back during a call. */
enum { OX_CHECKTYPE = 1, OX_CHECKMATRIXSIZE = 2, OX_VALMATMALLOC = 3 };
typedef struct OxHostCall {
    int fn;            /* OX_CHECKTYPE, OX_CHECKMATRIXSIZE or OX_VALMATMALLOC */
    const OxValue *pv; /* the value or value array it was given */
    int arg[4];        /* the integers after it, in order (type first for
                        * OX_CHECKTYPE); unused ones are 0 */
} OxHostCall;

/* The host functions called during the latest ox_call, in order: copies the
 * first ones, up to max, to calls and returns how many there were. */
STANDIN_API int ox_hostcalls(OxHostCall *calls, int max);

/* The latest error message of this host, "" when none. */
STANDIN_API const char *ox_lasterror(void);

/* Non-zero: check failures are not written to stderr (the message is
 * still in ox_lasterror), for programs that report them their own way. */
STANDIN_API void ox_quiet(int on);

#ifdef __cplusplus
}
#endif

#endif
