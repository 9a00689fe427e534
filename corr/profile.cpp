/* The stage clock of the benchmark's profiled copy of fkc. */
#include "profile.h"

#include <chrono>

// Charges the time between two marks to the stage named by the second, so a mark belongs at a
// stage's end; a reset also restarts the clock, leaving out earlier time.
bool profile_dim1only;

static double spent[PROF_STAGES];
static std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();

void profile_mark(int stage)
{
    auto now = std::chrono::steady_clock::now();
    spent[stage] += std::chrono::duration<double>(now - last).count();
    last = now;
}

void profile_read(double *seconds)
{
    for (int s = 0; s < PROF_STAGES; s++)
        seconds[s] = spent[s];
}

void profile_reset()
{
    for (double &s : spent)
        s = 0;
    last = std::chrono::steady_clock::now();
}
