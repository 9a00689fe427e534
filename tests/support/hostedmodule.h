/* velmora.so through the stand-in host, as the interpreter calls it. */
#ifndef VELMORA_TESTS_HOSTEDMODULE_H
#define VELMORA_TESTS_HOSTEDMODULE_H

#include <string>
#include <vector>

#include "../../standin/standin.h"
#include "capture.h"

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
    /* a module function with arguments made by the caller */
    Outcome call(const char *name, std::vector<OxValue> &args, OxValue rtn = OxValue{});
    void release(); /* BdsFree_C */
    /* a function of the module by name (a test failure when absent) */
    OxFunction function(const char *name);

  private:
    OxModule *mod_;
};

#endif
