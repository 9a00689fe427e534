/* The checks and pieces that the request's rules, the run and the
 * cluster's parts share, inside the front-end core. */
#ifndef VELMORA_RULES_H
#define VELMORA_RULES_H

#include <atomic>
#include <cstdint>
#include <string>

#include "../corr/fkc.h"
#include "bds.h"
#include "frontend.h"

/* v is a whole number from lo to hi. */
bool whole(double v, double lo, double hi);

/* false, with msg in *error. */
bool refuse(std::string *error, const std::string &msg);

/* A number as a message shows it: whole numbers in full, as a user types
 * them (10000000, not 1e+07); others in their shortest decimal. */
std::string spelled(double v);

/* The message for name's value v, not a whole number from lo to hi. */
std::string range(const char *name, double lo, double hi, double v);

/* The report's per-radius and per-dimension rows, from one test. */
void keep(const bdsout &v, bdsreport *out);

/* M as a whole number of the limits, into *M. */
bool dimension(double maxdim, const argnames &names, int *M, std::string *error);

/* A series of n values that a run at dimension M serves: at most
 * MAXVALUES, at least M + 2, every one finite. */
bool servedseries(const double *x, std::int64_t n, int M, const argnames &names, std::string *error);

/* Workspace settings of at most `threads` threads (0: every processor)
 * and the stop flag. */
fkcsettings capped(int threads, const std::atomic<int> *stop);

#endif
