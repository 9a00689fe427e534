# Ctrl-C during a long run reaches R as an interrupt, which tryCatch's
# error handler does not swallow, and the next call gives the same numbers.

# A SIGINT to this R process after `after` seconds, from a shell in the
# background.  system() ignores SIGINT until its shell has ended, so the
# shell only starts the sender and ends at once.
interrupt_in <- function(after) {
  system(sprintf("(sleep %s; kill -INT %d) &", after, Sys.getpid()))
}

test_that("an interrupt during a run is an interrupt condition, not an error", {
  small <- uniforms(3000, 7)
  before <- bds(small, m = 5, permutations = 20)
  runs <- list(
    permutations = function() bds(uniforms(20000, 9), m = 5, permutations = 1e6),
    one_call = function() bds((seq_len(2e6) * 0.6180339887) %% 1, m = 16),
    panel = function() bds(matrix(uniforms(80000, 9), ncol = 4), m = 5, permutations = 1e6),
    # while the radii are chosen: some 80 seconds of choosing, a second each
    share_of_pairs = function() bds((seq_len(5e6) * 0.6180339887) %% 1, m = 2, eps_pairs = 0.1 + 0.01 * 0:79)
  )
  for (what in names(runs)) {
    long <- runs[[what]]
    interrupt_in(1)
    caught <- tryCatch(long(), error = function(e) "error", interrupt = function(i) "interrupt")
    expect_identical(caught, "interrupt", label = what)
    after <- bds(small, m = 5, permutations = 20)
    for (f in c("statistic", "p.value", "perm.p.value", "cm", "k"))
      expect_identical(after[[f]], before[[f]], label = paste(what, f))
  }
})

test_that("an error R raises while the run checks for interrupts reaches the caller as that error", {
  small <- uniforms(3000, 7)
  before <- bds(small, m = 5, permutations = 20)
  runs <- list(
    one_series = function() bds(small, m = 5, permutations = 1e7),
    panel = function() bds(matrix(uniforms(6000, 9), ncol = 2), m = 5, permutations = 1e7)
  )
  for (what in names(runs)) {
    caught <- tryCatch({
      setTimeLimit(elapsed = 1, transient = TRUE)
      runs[[what]]()
    }, error = function(e) conditionMessage(e), interrupt = function(i) "interrupt")
    setTimeLimit()
    expect_match(caught, "elapsed time limit", label = what)
    after <- bds(small, m = 5, permutations = 20)
    expect_identical(after$perm.p.value, before$perm.p.value, label = what)
  }
})
