/* Host values as raw bytes: a value is 40 bytes, argument k starts at byte
 * 40 k; the type word is the int at byte 0 (its low 8 bits the type code),
 * an integer or a double sits at byte 8, a matrix has its rows at byte 8,
 * its columns at 12 and its row pointers at 16 (4 bytes on i686, 8 on
 * x86-64).  Nothing here uses the record of oxapi.h to lay them out. */
#include "rawcall.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::size_t stride = 40, attype = 0, atvalue = 8, atrows = 8, atcols = 12, atdata = 16;
/* flags of our own beside the stand-in's, which ox_call sets anyway */
constexpr int flags = 0x10200 | OX_HOSTFLAGS;

template <class T> void put(unsigned char *at, std::size_t offset, T v)
{
    std::memcpy(at + offset, &v, sizeof v);
}

template <class T> T get(const unsigned char *at, std::size_t offset)
{
    T v;
    std::memcpy(&v, at + offset, sizeof v);
    return v;
}

void putmatrix(unsigned char *at, int rows, int cols, double **data)
{
    put(at, attype, 3 | flags);
    put(at, atrows, rows);
    put(at, atcols, cols);
    put(at, atdata, data);
}

/* The result, read back through the same offsets. */
void readresult(const unsigned char *rtn, RawOutcome *o)
{
    o->type = get<int>(rtn, attype);
    if ((o->type & 0xff) != 3)
        return;
    o->rows = get<int>(rtn, atrows);
    o->cols = get<int>(rtn, atcols);
    double **data = get<double **>(rtn, atdata);
    if (o->rows == 1 && o->cols > 0)
        o->w.assign(data[0], data[0] + o->cols);
}

RawOutcome laidout(OxFunction test, const std::vector<double> &x, bool column, int cols, int M, double eps,
                   bool inteps)
{
    int n = static_cast<int>(x.size());
    std::vector<double> series = x;
    std::vector<double *> rowptr;
    for (int i = 0; i < (column ? n : 1); i++)
        rowptr.push_back(series.data() + (column ? i : 0));

    alignas(8) unsigned char rtn[stride] = {}, args[3 * stride] = {};
    put(rtn, attype, 1 | flags);
    put(rtn, atvalue, -1);
    putmatrix(args, column ? n : 1, cols, rowptr.data());
    put(args + stride, attype, 1 | flags);
    put(args + stride, atvalue, M);
    put(args + 2 * stride, attype, (inteps ? 1 : 2) | flags);
    if (inteps)
        put(args + 2 * stride, atvalue, static_cast<int>(eps));
    else
        put(args + 2 * stride, atvalue, eps);
    unsigned char rtnbefore[stride], argsbefore[3 * stride];
    std::memcpy(rtnbefore, rtn, stride);
    std::memcpy(argsbefore, args, sizeof args);

    RawOutcome o;
    /* the host's own call: the value arrays go in as the pointers they are */
    o.status = ox_call(test, "TestBds_C", reinterpret_cast<OxValue *>(rtn), reinterpret_cast<OxValue *>(args), 3);
    o.error = o.status != 0 ? ox_lasterror() : "";
    o.calls = hostcalls(rtn, args);
    readresult(rtn, &o);
    o.rtnintact = std::memcmp(rtn, rtnbefore, stride) == 0;
    o.argsintact = std::memcmp(args, argsbefore, 2 * stride) == 0 &&
                   (x.empty() || std::memcmp(series.data(), x.data(), x.size() * sizeof(double)) == 0);
    const unsigned char *e = args + 2 * stride;
    if (inteps)
        o.epsintact = get<int>(e, attype) == (2 | flags) && get<double>(e, atvalue) == static_cast<int>(eps);
    else
        o.epsintact = std::memcmp(e, argsbefore + 2 * stride, stride) == 0;
    /* the host frees the matrix it made */
    if ((o.type & 0xff) == 3)
        ox_clear(reinterpret_cast<OxValue *>(rtn));
    return o;
}

} // namespace

RawOutcome rawbds(OxFunction test, const std::vector<double> &x, bool column, int M, double eps, bool inteps)
{
    return laidout(test, x, column, column ? 1 : static_cast<int>(x.size()), M, eps, inteps);
}

RawOutcome rawbdscols(OxFunction test, const std::vector<double> &x, int cols, int M, double eps)
{
    return laidout(test, x, false, cols, M, eps, false);
}

static std::string where(const void *pv, const void *rtn, const void *args)
{
    if (pv == rtn)
        return "rtn";
    if (pv == args)
        return "args";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%p", pv);
    return buf;
}

std::string hostcalls(const void *rtn, const void *args)
{
    OxHostCall calls[16];
    int count = ox_hostcalls(calls, 16);
    std::string line;
    char buf[96];
    for (int i = 0; i < count; i++) {
        if (i >= 16) {
            line += " ...";
            break;
        }
        const OxHostCall &c = calls[i];
        std::string pv = where(c.pv, rtn, args);
        if (c.fn == OX_CHECKTYPE)
            std::snprintf(buf, sizeof buf, "type(%d,%s,%d,%d)", c.arg[0], pv.c_str(), c.arg[1], c.arg[2]);
        else if (c.fn == OX_CHECKMATRIXSIZE)
            std::snprintf(buf, sizeof buf, "size(%s,%d,%d,%d,%d)", pv.c_str(), c.arg[0], c.arg[1], c.arg[2], c.arg[3]);
        else
            std::snprintf(buf, sizeof buf, "malloc(%s,%d,%d)", pv.c_str(), c.arg[0], c.arg[1]);
        if (i)
            line += ' ';
        line += buf;
    }
    return line;
}
