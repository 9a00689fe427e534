# tidy() for the results of bds(), for the generics package's generic
# (broom's tidy), registered when generics is installed: one row per
# radius and dimension, in broom's columns.

tidy.velmora_bds <- function(x, ...) {
  d <- rowsof(x)
  out <- data.frame(m = d$m, eps = d$eps, statistic = d$statistic, p.value = d$p.value)
  if (!is.null(d$perm.p.value))
    out$perm.p.value <- d$perm.p.value
  out$method <- if (x$permutations > 0) sprintf("BDS test, %d permutations", x$permutations) else "BDS test"
  out
}
