# Times a panel from R: bds() of a matrix (its columns spread over the
# threads by the core's panel run) against a loop of bds() over the
# columns, as R panels ran before.  Run by hand with the package
# installed (r/check.sh installs it into build/default/r/lib); prints the
# figures, medians of several runs:
#
#   R_LIBS=build/default/r/lib Rscript bench/rpanelbench.R [threads]
#
# 500 series of n = 1,000, m = 5, 999 permutations each.  The panel's
# numbers are checked against the loop's, bit for bit.
library(velmora)

args <- commandArgs(trailingOnly = TRUE)
if (length(args))
  Sys.setenv(VELMORA_THREADS = args[1L])

timed <- function(f, repeats) {
  out <- NULL
  times <- vapply(seq_len(repeats), function(i) system.time(out <<- f())[["elapsed"]], 0)
  list(seconds = stats::median(times), out = out)
}

fields <- c("statistic", "p.value", "perm.p.value", "cm", "k", "eps")
same <- function(panel, loop) {
  all(mapply(function(p, q) identical(p[fields], q[fields]), unclass(panel), loop))
}

series <- 500L
n <- 1000L
permutations <- 999
set.seed(7)
x <- matrix(stats::rnorm(n * series), n, series)
panel <- timed(function() bds(x, m = 5, permutations = permutations), 3L)
loop <- timed(function() lapply(seq_len(series), function(k) bds(x[, k], m = 5, permutations = permutations)), 3L)
threads <- Sys.getenv("VELMORA_THREADS", unset = "every processor")
cat(sprintf("threads: %s (%d processors)\n", threads, parallel::detectCores()))
cat(sprintf("%d series of n = %s, m = 5, %d permutations:\n", series, format(n, big.mark = ","), permutations))
cat(sprintf("  loop   %8.3f s   (median of 3)\n", loop$seconds))
cat(sprintf("  panel  %8.3f s   (median of 3)\n", panel$seconds))
cat(sprintf("  loop / panel: %.1f\n", loop$seconds / panel$seconds))
cat(sprintf("  same bits as the loop: %s\n", same(panel$out, loop$out)))
