/* The run of a plan on a workspace the caller keeps, for the front-end
 * core's own callers that run many series, one after another, on the
 * same threads. */
#ifndef VELMORA_RUNON_H
#define VELMORA_RUNON_H

#include "../corr/fkc.h"
#include "run.h"

/* A run's workspace settings: at most `threads` threads, kept from one
 * test of the run to the next, and the stop flag. */
fkcsettings runsettings(int threads, const std::atomic<int> *stop);

/* The tests of plan r (from bdsplan of x and rq) on w, whose settings are
 * runsettings(rq.threads, rq.stop): done with the report in *out, or
 * stopped. */
bdsoutcome reporton(workspace *w, const bdsrequest &rq, const double *x, bdsreport r, bdsreport *out);

#endif
