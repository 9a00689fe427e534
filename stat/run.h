/* The plan of a run and the run, of one series or of a panel of them,
 * and their interruptible forms, which the packages call: the work on a
 * thread of its own while the calling thread watches for the user's
 * interrupt. */
#ifndef VELMORA_RUN_H
#define VELMORA_RUN_H

#include <cstdint>
#include <string>
#include <vector>

#include "frontend.h"

/* Every check of a run on x[0 ... n - 1] and its radii, without the run.
 * false with a one-line message, *out untouched; false with *error empty
 * when the request's stop flag was set while a radius was chosen.  Memory
 * that cannot be had, here as in the run, is std::bad_alloc. */
bool bdsplan(const double *x, std::int64_t n, const bdsrequest &rq, const argnames &names, runplan *out,
             std::string *error);

/* bdsplan as an outcome: done, refused, or stopped when the request's
 * stop flag was set. */
bdsoutcome planoutcome(const double *x, std::int64_t n, const bdsrequest &rq, const argnames &names, runplan *out,
                       std::string *error);

/* The run on x[0 ... n - 1]: refused with a one-line message in *error
 * (and *out untouched) when the request or the series breaks a rule;
 * stopped when the request's flag was set. */
bdsoutcome bdsreportrun(const double *x, std::int64_t n, const bdsrequest &rq, const argnames &names, bdsreport *out,
                        std::string *error);

/* bdsreportrun of every series of a panel under one request, into
 * out[0 ... size - 1], each report bit for bit that of the series run
 * alone.  The series are spread over the request's threads: as many
 * series at once as there are threads, each on its share of them (one,
 * when there are as many series as threads), so that many short series
 * keep every processor busy.  rq.progress counts the panel's test calls.
 * Refused when a series is: *error is the message of the first refused
 * series in the panel's order and *which its index (series after it may
 * not have run); stopped when the request's flag was set. */
bdsoutcome panelrun(const std::vector<panelseries> &panel, const bdsrequest &rq, const argnames &names,
                    std::vector<bdsreport> *out, std::string *error, std::size_t *which);

/* How often watchedrun and watchedplan ask, in milliseconds. */
constexpr int WATCHMS = 20;

/* bdsreportrun, with interrupted(context) asked from the calling thread
 * (the one the host's interrupts reach) every WATCHMS while the run goes
 * on in a thread of its own; when it answers true, the run's stop flag is
 * set and the call returns bdsoutcome::stopped as soon as the run has
 * ended (its threads joined, its arrays released).  rq.stop is replaced.
 * A small run (values times test calls under 1e5, a few milliseconds)
 * runs on the calling thread, unwatched.  A failure of the run
 * (std::bad_alloc) is thrown on the calling thread. */
bdsoutcome watchedrun(const double *x, std::int64_t n, bdsrequest rq, const argnames &names, bdsreport *out,
                      std::string *error, bool (*interrupted)(void *), void *context);

/* panelrun, watched as watchedrun watches a run. */
bdsoutcome watchedpanel(const std::vector<panelseries> &panel, bdsrequest rq, const argnames &names,
                        std::vector<bdsreport> *out, std::string *error, std::size_t *which,
                        bool (*interrupted)(void *), void *context);

/* bdsplan, watched as watchedrun watches a run (the radius choice by share
 * of pairs can take seconds): done, refused with a one-line message, or
 * stopped when interrupted(context) answered true.  A series of fewer than
 * 1e5 values is planned on the calling thread, unwatched. */
bdsoutcome watchedplan(const double *x, std::int64_t n, bdsrequest rq, const argnames &names, runplan *out,
                       std::string *error, bool (*interrupted)(void *), void *context);

#endif
