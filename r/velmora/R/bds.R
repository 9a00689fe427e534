# bds(): the arguments checked in R, the test run by the compiled core.

whole <- function(v, lo, hi) {
  is.numeric(v) && length(v) == 1L && !is.na(v) && v == floor(v) && v >= lo && v <= hi
}

shown <- function(v) {
  if (is.null(v)) "NULL"
  else if (length(v) != 1L) paste0("a vector of ", length(v))
  else if (is.character(v)) deparse(v)
  else format(v)
}

checkseries <- function(x, name) {
  if (!is.numeric(x))
    stop(sprintf("%s must be a numeric vector or a ts, not %s", name, class(x)[1L]), call. = FALSE)
  d <- dim(x)
  if (!is.null(d) && sum(d > 1L) > 1L)
    stop(sprintf("%s must be one series, not a %s array", name, paste(d, collapse = " x ")), call. = FALSE)
  v <- as.double(x)
  bad <- which(!is.finite(v))
  if (length(bad)) {
    i <- bad[1L]
    what <- if (is.nan(v[i])) "NaN" else if (is.na(v[i])) "NA" else if (v[i] > 0) "Inf" else "-Inf"
    when <- if (stats::is.ts(x)) sprintf(" (time %s)", format(stats::time(x)[i])) else ""
    stop(sprintf("%s[%d]%s is %s; the test needs finite values (%d of %d are not)",
                 name, i, when, what, length(bad), length(v)), call. = FALSE)
  }
  v
}

checkradii <- function(v, name) {
  if (!is.numeric(v) || length(v) == 0L || anyNA(v) || any(!is.finite(v)) || any(v < 0)) {
    bad <- if (is.numeric(v) && length(v)) v[is.na(v) | !is.finite(v) | v < 0][1L] else v
    stop(sprintf("%s must be radii of zero or more, finite, not %s", name, shown(bad)), call. = FALSE)
  }
  as.double(v)
}

bds <- function(x, m = 5, eps = NULL, eps_sd = 1.5, permutations = 0, seed = 1) {
  name <- deparse1(substitute(x))
  v <- checkseries(x, "x")
  if (!whole(m, 2, 16))
    stop(sprintf("m must be a whole number from 2 to 16, not %s", shown(m)), call. = FALSE)
  n <- length(v)
  if (n < m + 2)
    stop(sprintf("x has %d values; m = %d needs at least %d", n, m, m + 2), call. = FALSE)
  if (n > .Machine$integer.max)
    stop(sprintf("x has %.0f values; at most %d are served", n, .Machine$integer.max), call. = FALSE)
  if (!is.null(eps) && !missing(eps_sd))
    stop("give eps or eps_sd, not both", call. = FALSE)
  bysd <- is.null(eps)
  radii <- if (bysd) checkradii(eps_sd, "eps_sd") else checkradii(eps, "eps")
  if (!whole(permutations, 0, 1e7))
    stop(sprintf("permutations must be a whole number from 0 to 10000000, not %s", shown(permutations)),
         call. = FALSE)
  if (!whole(seed, 0, 2147483647))
    stop(sprintf("seed must be a whole number from 0 to 2147483647, not %s", shown(seed)), call. = FALSE)

  r <- .Call(C_bds, v, as.integer(m), radii, bysd, as.integer(permutations), as.double(seed))
  labels <- list(eps = sprintf("%.6g", r$eps), m = as.character(2:m))
  square <- function(a) {
    dimnames(a) <- labels
    a
  }
  byradius <- function(a) stats::setNames(a, labels$eps)
  structure(list(
    statistic = square(r$w),
    p.value = square(r$p),
    perm.p.value = if (permutations > 0) square(r$perm),
    eps = r$eps,
    eps_sd = if (bysd) radii,
    m = as.integer(m),
    n = n,
    points = r$points,
    c1 = byradius(r$c1),
    cm = square(r$cm),
    k = byradius(r$k),
    permutations = as.integer(permutations),
    seed = seed,
    data.name = name
  ), class = "velmora_bds")
}
