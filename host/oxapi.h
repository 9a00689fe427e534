/*
 * The host interface as the velmora module sees it: the interpreter's value
 * record that carries arguments and results, the type codes, the accessors
 * the module reads values through, the three host functions it calls back,
 * and the calling convention they all share.
 *
 * The record is the interpreter's own, byte for byte, on x86-64 Linux and
 * on i686 Windows alike: 40 bytes, aligned to 8, and an argument array is
 * values back to back, argument k at byte 40 k.
 *
 *   byte 0    int type: the low 8 bits the type code, the upper bits flags
 *             the interpreter keeps there (so a type test masks them off)
 *   byte 8    the value, 32 bytes aligned to 8:
 *               an integer   int at byte 8
 *               a double     double at byte 8
 *               a matrix     int rows at 8, int columns at 12, the row
 *                            pointers at 16 (row i is data[i], its columns
 *                            consecutive doubles), then the host's own index
 *                            of the matrix, which a module leaves alone
 *
 * On i686 the row pointers take 4 bytes; the double in the value gives it
 * the same alignment, and so the same offsets and size, as on x86-64.
 *
 * The host owns every value.  A check function that finds a mismatch never
 * returns: it abandons the whole call and hands control back to whoever
 * called the entry point.
 */
#ifndef VELMORA_OXAPI_H
#define VELMORA_OXAPI_H

#include <stddef.h>

/* stdcall on 32-bit Windows (the callee pops its arguments); the platform's
 * own convention everywhere else. */
#if defined(_WIN32) && !defined(_WIN64)
#define OXCALL __stdcall
#else
#define OXCALL
#endif

#ifdef __cplusplus
#define OX_ALIGN8 alignas(8)
#define OX_ALIGNOF(t) alignof(t)
#define OX_CHECK(cond, what) static_assert(cond, what)
#else
#define OX_ALIGN8 _Alignas(8)
#define OX_ALIGNOF(t) _Alignof(t)
#define OX_CHECK(cond, what) _Static_assert(cond, what)
#endif

/* Type codes: the low 8 bits of the type word. */
enum { OX_INT = 1, OX_DOUBLE = 2, OX_MATRIX = 3, OX_STRING = 4, OX_ARRAY = 5 };
#define OX_TYPEMASK 0xff

/* A matrix as the value holds it; the host's index follows `data`. */
typedef struct OxMatrixPart {
    int r;         /* rows */
    int c;         /* columns */
    double **data; /* data[i] is row i */
} OxMatrixPart;

typedef union OxValuePart {
    int i;
    double d;
    OxMatrixPart m;
    double space[4]; /* the full 32 bytes, index record included */
} OxValuePart;

typedef struct OxValue {
    int type;
    OX_ALIGN8 OxValuePart v;
} OxValue;

OX_CHECK(sizeof(OxValue) == 40, "one host value is 40 bytes");
OX_CHECK(OX_ALIGNOF(OxValue) == 8, "host values are aligned to 8 bytes");
OX_CHECK(offsetof(OxValue, type) == 0, "the type word is at byte 0");
OX_CHECK(offsetof(OxValue, v) == 8, "the value is at byte 8");
OX_CHECK(offsetof(OxValue, v.i) == 8, "an integer is at byte 8");
OX_CHECK(offsetof(OxValue, v.d) == 8, "a double is at byte 8");
OX_CHECK(offsetof(OxValue, v.m.r) == 8, "a matrix's row count is at byte 8");
OX_CHECK(offsetof(OxValue, v.m.c) == 12, "a matrix's column count is at byte 12");
OX_CHECK(offsetof(OxValue, v.m.data) == 16, "a matrix's row pointers are at byte 16");

/* Argument k of the value array pv, as the interpreter's programmers know
 * these accessors: its integer, its double, its row pointers, its rows and
 * its columns. */
#define OxInt(pv, k) ((pv)[k].v.i)
#define OxDbl(pv, k) ((pv)[k].v.d)
#define OxMat(pv, k) ((pv)[k].v.m.data)
#define OxMatr(pv, k) ((pv)[k].v.m.r)
#define OxMatc(pv, k) ((pv)[k].v.m.c)
/* Its type code, without the flags. */
#define OxTypeCode(pv, k) ((pv)[k].type & OX_TYPEMASK)

#ifdef __cplusplus
extern "C" {
#endif

/* Arguments first ... last of pv must have type code `type`; an integer
 * passes as a double, converted in place.  Abandons the call otherwise. */
void OXCALL OxLibCheckType(int type, OxValue *pv, int first, int last);

/* Arguments first ... last of pv must be rows x cols matrices. */
void OXCALL OxLibCheckMatrixSize(OxValue *pv, int first, int last, int rows, int cols);

/* Makes *pv a new rows x cols matrix that the host owns (cols may be 0). */
void OXCALL OxLibValMatMalloc(OxValue *pv, int rows, int cols);

#ifdef __cplusplus
}
#endif

#endif
