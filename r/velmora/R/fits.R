# bds() of a fitted model: the test of what the fit leaves, taken from
# what the fit carries, so that no modelling package is needed.

# lm, and glm through it (residuals() gives a glm's deviance residuals).
bds.lm <- function(x, ...) {
  fit <- exprof(substitute(x))
  residualtest(stats::residuals(x), sprintf("residuals(%s)", fit), fit, sys.call(), ...)
}

# The residuals of an Arima fit without its start-up values: the first
# d + D s, made while the differenced model's diffuse start is resolved
# (statsmodels' loglikelihood_burn), or the n.cond that a conditional sum
# of squares leaves at zero, whichever is more.
startup <- function(fit) {
  a <- fit$arma # p, q, P, Q, s, d, D
  n <- max(a[6L] + a[5L] * a[7L], if (is.null(fit$n.cond)) 0L else fit$n.cond)
  as.integer(n)
}

bds.Arima <- function(x, ...) {
  fit <- exprof(substitute(x))
  r <- stats::residuals(x)
  drop <- startup(x)
  label <- sprintf("residuals(%s)", fit)
  if (drop > 0L) {
    r <- r[-seq_len(drop)]
    label <- sprintf("%s[-%s]", label, if (drop == 1L) "1" else sprintf("(1:%d)", drop))
  }
  out <- residualtest(r, label, fit, sys.call(), ...)
  out$startup <- drop
  out
}

# fGarch's fits (the S4 class fGARCH) carry the residuals and the
# conditional standard deviations; residuals(fit, standardize = TRUE) is
# the one divided by the other.  log(z^2) by default, whose test keeps
# its size where that of z does not (docs/residuals.md); z itself with
# log_squared = FALSE.
bds.fGARCH <- function(x, log_squared = TRUE, ...) {
  fit <- exprof(substitute(x))
  if (!is.logical(log_squared) || length(log_squared) != 1L || is.na(log_squared))
    stop(sprintf("log_squared must be TRUE or FALSE, not %s", shown(log_squared)), call. = FALSE)
  carried <- function(s) methods::.hasSlot(x, s) && is.numeric(methods::slot(x, s))
  if (!carried("residuals") || !carried("sigma.t") || length(x@residuals) != length(x@sigma.t))
    stop(sprintf("%s is an fGARCH fit without the residuals and sigma.t of equal length that fGarch's fits carry",
                 fit), call. = FALSE)
  z <- x@residuals / x@sigma.t
  label <- sprintf("residuals(%s, standardize = TRUE)", fit)
  if (log_squared)
    residualtest(log(z^2), sprintf("log(%s^2)", label), fit, sys.call(), ..., transform = "log(z^2)")
  else
    residualtest(z, label, fit, sys.call(), ..., transform = "z")
}

# The residuals r of the fit named fit, under label: one test, or one per
# column of a fit with several responses.
residualtest <- function(r, label, fit, call, ..., transform = "residuals") {
  if (NCOL(r) > 1L)
    return(panel(r, label, call, ..., transform = transform))
  labelled(as.vector(r), label, fit, transform, call, ...)
}
