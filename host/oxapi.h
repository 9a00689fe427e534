/*
 * The host interface as the velmora module sees it: the value record that
 * carries arguments and results, the type codes, the three host functions
 * the module calls back, and the calling convention they all share.
 *
 * The host (the interpreter, or our stand-in for it) owns every value.
 * A check function that finds a mismatch never returns: it abandons the
 * whole call and hands control back to whoever called the entry point.
 */
#ifndef VELMORA_OXAPI_H
#define VELMORA_OXAPI_H

/* stdcall on 32-bit Windows (the callee pops its arguments); the platform's
 * own convention everywhere else. */
#if defined(_WIN32) && !defined(_WIN64)
#define OXCALL __stdcall
#else
#define OXCALL
#endif

/* Type codes of the value record. */
enum { OX_INT = 1, OX_DOUBLE = 2, OX_MATRIX = 3 };

/* One host value: an integer, a double, or a rows x cols matrix of doubles
 * reachable row by row (m[r] is row r, cols consecutive doubles). */
typedef struct OxValue {
    int type;
    int rows, cols;
    union {
        int i;
        double d;
        double **m;
    } v;
} OxValue;

#define OX_INTVAL(pv) ((pv)->v.i)
#define OX_DBLVAL(pv) ((pv)->v.d)
#define OX_MATCOLS(pv) ((pv)->cols)
#define OX_MATROW(pv, r) ((pv)->v.m[r])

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
