/* A run that a front end can interrupt: the work on a thread of its own
 * while the calling thread, which the host's interrupts reach, asks the
 * host every few milliseconds whether the user wants to stop. */
#ifndef VELMORA_WATCH_H
#define VELMORA_WATCH_H

#include <cstdint>
#include <string>

#include "frontend.h"

/* How often the calling thread asks, in milliseconds. */
constexpr int WATCHMS = 20;

/* bdsreportrun, with interrupted(context) asked from the calling thread
 * every WATCHMS while the run goes on; when it answers true, the run's stop
 * flag is set and the call returns bdsoutcome::stopped as soon as the run
 * has ended (its threads joined, its arrays released).  rq.stop is
 * replaced.  A small run (values times test calls under 1e5, a few
 * milliseconds) runs on the calling thread, unwatched.  A failure of the
 * run (std::bad_alloc) is thrown on the calling thread. */
bdsoutcome watchedrun(const double *x, std::int64_t n, bdsrequest rq, const argnames &names, bdsreport *out,
                      std::string *error, bool (*interrupted)(void *), void *context);

#endif
