/* The BDS test through the module, loaded and called by name as the
 * interpreter does, and the permutation p-values built on it. */
#ifndef VELMORA_CLI_BDS_H
#define VELMORA_CLI_BDS_H

#include <cstdint>
#include <string>
#include <vector>

#include "../standin/standin.h"
#include "progress.h"

class BdsModule {
  public:
    ~BdsModule();
    /* false with a message naming the file or the function */
    bool load(const std::string &path, std::string *error);
    /* W(2) ... W(M), or false with the host's message */
    bool test(const std::vector<double> &x, int M, double eps, std::vector<double> *w, std::string *error);
    void release();

  private:
    OxModule *mod_ = nullptr;
    OxFunction test_ = nullptr;
    OxFunction free_ = nullptr;
    OxValue series_{};
};

/* For each radius, (1 + #{b : |W_b(m)| >= |W(m)|}) / (B + 1) over B random
 * reorderings of x, the same reorderings for every radius.  perm[e][m - 2].
 * Steps the progress line by one call per radius for each reordering. */
bool permutationp(BdsModule &mod, const std::vector<double> &x, int M, const std::vector<double> &eps,
                  const std::vector<std::vector<double>> &w, int B, std::uint64_t seed,
                  std::vector<std::vector<double>> *perm, std::string *error, Progress *bar);

#endif
