# tidy() and glance() for the results of bds(), for the generics
# package's generics (broom's), registered when generics is installed:
# tidy, one row per radius and dimension in broom's columns; glance, one
# row per test; each a tibble when tibble is installed, else a data frame.

asframe <- function(d) if (requireNamespace("tibble", quietly = TRUE)) tibble::as_tibble(d) else d

# The rows of tidy() for one test, as a data frame.  parameter is the
# dimension m, the parameter of the statistic W(m).
tidyrows <- function(x) {
  d <- rowsof(x)
  data.frame(m = d$m, eps = d$eps, eps.sd = d$eps.sd, statistic = d$statistic, p.value = d$p.value,
             parameter = d$m, perm.p.value = if (is.null(d$perm.p.value)) NA_real_ else d$perm.p.value,
             permutations = x$permutations, method = x$method)
}

# The row of glance() for one test.
glancerow <- function(x) {
  data.frame(data.name = x$data.name, transform = x$transform, n = x$n, points = x$points, m = x$m,
             radii = length(x$eps), eps.kind = x$eps.kind, permutations = x$permutations, seed = x$seed,
             trimmed.start = trimmedcount(x, "start"), trimmed.end = trimmedcount(x, "end"), method = x$method)
}
trimmedcount <- function(x, end) if (is.null(x$trimmed)) 0L else x$trimmed[[end]]

tidy.velmora_bds <- function(x, ...) asframe(tidyrows(x))
glance.velmora_bds <- function(x, ...) asframe(glancerow(x))
tidy.velmora_bds_panel <- function(x, ...) asframe(bypanel(x, tidyrows))
glance.velmora_bds_panel <- function(x, ...) asframe(bypanel(x, glancerow))
