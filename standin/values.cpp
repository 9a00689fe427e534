/* Host values of the stand-in host: integers, doubles and matrices that
 * the host owns, in the interpreter's record.  A matrix is one block of
 * doubles plus its row pointers; the rest of the value stays zero. */
#include <cstdlib>
#include <cstring>

#include "internal.h"
#include "standin.h"

/* The type word of a value this host makes: its code and the host's flags. */
static int hosttype(int code)
{
    return code | OX_HOSTFLAGS;
}

void ox_clear(OxValue *v)
{
    if ((v->type & OX_TYPEMASK) == OX_MATRIX && v->v.m.data) {
        std::free(v->v.m.data[0]);
        std::free(v->v.m.data);
    }
    std::memset(&v->v, 0, sizeof v->v);
    v->type = hosttype(OX_INT);
}

void ox_setint(OxValue *v, int i)
{
    ox_clear(v);
    v->v.i = i;
}

void ox_setdouble(OxValue *v, double d)
{
    ox_clear(v);
    v->type = hosttype(OX_DOUBLE);
    v->v.d = d;
}

int ox_setmatrix(OxValue *v, int rows, int cols, const double *data)
{
    ox_clear(v);
    if (rows < 0 || cols < 0) {
        seterror("cannot make a %d x %d matrix", rows, cols);
        return -1;
    }
    std::size_t count = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
    double **m = static_cast<double **>(std::malloc((rows > 0 ? rows : 1) * sizeof(double *)));
    double *block = static_cast<double *>(std::calloc(count > 0 ? count : 1, sizeof(double)));
    if (!m || !block) {
        std::free(m);
        std::free(block);
        seterror("out of memory for a %d x %d matrix", rows, cols);
        return -1;
    }
    m[0] = block;
    for (int r = 1; r < rows; r++)
        m[r] = block + static_cast<std::size_t>(r) * cols;
    if (data && count)
        std::memcpy(block, data, count * sizeof(double));
    v->type = hosttype(OX_MATRIX);
    v->v.m.r = rows;
    v->v.m.c = cols;
    v->v.m.data = m;
    return 0;
}
