/* velmora.so through the stand-in host, as the interpreter calls it. */
#ifndef VELMORA_TESTS_MODULE_H
#define VELMORA_TESTS_MODULE_H

#include <string>
#include <vector>

#include "../standin/standin.h"

struct Outcome {
    int status = 0;        /* 0: ran to its end; -1: abandoned by a check */
    OxValue rtn{};         /* the return value as the call left it */
    std::vector<double> w; /* its row, when it is a 1-row matrix */
    std::string out;       /* what the call wrote on stdout */
};

class Module {
  public:
    Module();
    ~Module();
    /* TestBds_C(series as 1 x n, M, eps) */
    Outcome bds(const std::vector<double> &x, int M, double eps);
    /* TestBds_C with arguments made by the caller */
    Outcome call(const char *name, std::vector<OxValue> &args, OxValue rtn = OxValue{});
    void release(); /* BdsFree_C */

  private:
    OxModule *mod_;
};

/* Runs f with stdout sent to a file and returns what it wrote. */
template <class F> std::string capture(F f);

std::string capturebegin();
std::string captureend(const std::string &file);

template <class F> std::string capture(F f)
{
    std::string file = capturebegin();
    f();
    return captureend(file);
}

/* True when a and b are the same double, or both NaN. */
bool samedouble(double a, double b);

#endif
