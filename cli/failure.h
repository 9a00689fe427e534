/* The failures that no stage of the program reports itself (memory that
 * cannot be had above all): one line naming what was being done, status 1. */
#ifndef VELMORA_CLI_FAILURE_H
#define VELMORA_CLI_FAILURE_H

#include <string>

/* What the program is doing from now on, as a message names it
 * ("reading data.csv"). */
void doing(const std::string &what);

/* Called from a catch block: prints "velmora: out of memory WHAT" (or the
 * exception's own text) on stderr and returns the exit status, 1. */
int unexpected();

#endif
