#!/usr/bin/env Rscript
# How often 5 % BDS tests reject when the null holds, on what a fitted
# model leaves: i.i.d. normal series; the residuals of an ARMA(1,1) fitted
# with stats::arima; the standardized residuals z of a GARCH(1,1) fitted by
# Gaussian quasi-maximum likelihood (our own, with optim), and log(z^2).
# Asymptotic and permutation p-values (199 reorderings), eps = 1.5 sd,
# M = 5, at n = 500 and 1,000.  Then how much the end of the series that
# is left out matters: |W(x) - W(rev(x))| at M = 2 over normal series.
#
#   Rscript scripts/residual-sizes.R [--reps 2000] [--cores 15] [--picture docs/residual-sizes.png]
#
# A benchmark, not a test: it prints the tables of docs/residuals.md and
# draws its picture.  Each series has a seed of its own, so that the
# figures do not depend on the number of cores.  It needs the velmora R
# package installed (R CMD INSTALL r/velmora) and nothing else beyond R.
suppressPackageStartupMessages(library(velmora))

option <- function(name, default) {
  args <- commandArgs(trailingOnly = TRUE)
  at <- match(paste0("--", name), args)
  if (is.na(at)) default else args[at + 1L]
}
reps <- as.integer(option("reps", 2000))
cores <- as.integer(option("cores", parallel::detectCores()))
picture <- option("picture", "")
lengths <- c(500L, 1000L)
B <- 199L

# GARCH(1,1): e = sigma z, sigma^2(t) = omega + alpha e(t-1)^2 + beta sigma^2(t-1),
# z standard normal; 500 values of start-up thrown away.
garchsim <- function(n, omega = 0.1, alpha = 0.1, beta = 0.8) {
  z <- stats::rnorm(n + 500L)
  e <- numeric(n + 500L)
  s2 <- omega / (1 - alpha - beta)
  for (t in seq_along(z)) {
    e[t] <- sqrt(s2) * z[t]
    s2 <- omega + alpha * e[t]^2 + beta * s2
  }
  e[-seq_len(500L)]
}

# The conditional variances of x - mu under (omega, alpha, beta), started
# at the mean square of x - mu.
variances <- function(e, omega, alpha, beta) {
  start <- mean(e^2)
  c(start, stats::filter(omega + alpha * e[-length(e)]^2, beta, method = "recursive", init = start))
}

# The Gaussian quasi-maximum-likelihood fit of a GARCH(1,1) with a mean,
# and its standardized residuals z.
garchfit <- function(x) {
  v <- stats::var(x)
  nll <- function(p) {
    if (p[3] + p[4] >= 0.9999)
      return(1e10)
    e <- x - p[1]
    s2 <- variances(e, p[2], p[3], p[4])
    0.5 * sum(log(s2) + e^2 / s2)
  }
  fit <- stats::optim(c(mean(x), 0.1 * v, 0.1, 0.8), nll, method = "L-BFGS-B",
                      lower = c(-Inf, 1e-6 * v, 1e-6, 1e-6), upper = c(Inf, 10 * v, 0.9999, 0.9999))
  p <- fit$par
  e <- x - p[1]
  e / sqrt(variances(e, p[2], p[3], p[4]))
}

# The series of one replication, each by its name.
cases <- function(n) {
  arma <- stats::arima.sim(list(ar = 0.5, ma = 0.3), n)
  z <- garchfit(garchsim(n))
  list(iid = stats::rnorm(n), arma = as.vector(stats::residuals(stats::arima(arma, c(1, 0, 1)))),
       z = z, logz2 = log(z^2))
}
titles <- c(iid = "i.i.d. normal", arma = "ARMA(1,1) residuals", z = "GARCH(1,1) z", logz2 = "GARCH(1,1) log(z^2)")

# p-values of one replication: a row per case and m, asymptotic and
# permutation.
replication <- function(n, r) {
  set.seed(1000003L * n + r)
  tests <- lapply(cases(n), function(x) bds(x, m = 5, permutations = B, seed = r))
  do.call(rbind, lapply(names(tests), function(k)
    data.frame(case = k, m = 2:5, asymptotic = tests[[k]]$p.value[1, ], permutation = tests[[k]]$perm.p.value[1, ])))
}

Sys.setenv(VELMORA_THREADS = "1") # one test per core
started <- Sys.time()
sizes <- do.call(rbind, lapply(lengths, function(n) {
  runs <- do.call(rbind, parallel::mclapply(seq_len(reps), function(r) replication(n, r), mc.cores = cores))
  a <- stats::aggregate(cbind(asymptotic, permutation) ~ case + m, runs, function(p) 100 * mean(p <= 0.05))
  cbind(n = n, a)
}))
seconds <- as.numeric(difftime(Sys.time(), started, units = "secs"))

cat(sprintf("Size at 5 %%, %d series of each kind and length, eps = 1.5 sd, M = 5, %d permutations", reps, B),
    sprintf("(binomial standard error %.1f points at 5 %%); %.0f s on %d cores\n\n",
            100 * sqrt(0.05 * 0.95 / reps), seconds, cores), sep = "\n")
cell <- function(d, n, k, kind) paste(sprintf("%.1f", d[d$n == n & d$case == k, kind][order(d$m[d$n == n & d$case == k])]),
                                      collapse = ", ")
cat("| series | n | asymptotic, m = 2 … 5 (%) | permutation, m = 2 … 5 (%) |\n|---|---|---|---|\n")
for (k in names(titles))
  for (n in lengths)
    cat(sprintf("| %s | %s | %s | %s |\n", titles[[k]], format(n, big.mark = ","), cell(sizes, n, k, "asymptotic"),
                cell(sizes, n, k, "permutation")))

# Which end is left out: velmora measures the first N = n - M + 1 points
# (x[1], ..., x[n - 1] at M = 2); on the reversed series, the last N.
set.seed(20)
dW <- vapply(seq_len(200L), function(i) {
  x <- stats::rnorm(200L)
  abs(bds(x, m = 2)$statistic[1, 1] - bds(rev(x), m = 2)$statistic[1, 1])
}, 0)
cat(sprintf("\n|W(x) - W(rev(x))| at M = 2, eps = 1.5 sd, 200 normal series of n = 200: median %.3f, maximum %.2f\n",
            stats::median(dW), max(dW)))

if (nzchar(picture)) {
  grDevices::png(picture, width = 1400, height = 560, res = 120)
  graphics::par(mfrow = c(1, 2), mar = c(4.2, 4.2, 2.5, 1))
  colours <- c(iid = "grey35", arma = "#1b7837", z = "#c51b7d", logz2 = "#2166ac")
  band <- 100 * 2 * sqrt(0.05 * 0.95 / reps)
  for (n in lengths) {
    graphics::plot(NA, xlim = c(1.8, 5.2), ylim = c(0, 12.5), xaxt = "n", xlab = "m", ylab = "rejections at 5 % (%)",
                   main = sprintf("n = %s, %d series each", format(n, big.mark = ","), reps))
    graphics::axis(1, at = 2:5)
    graphics::rect(0, 5 - band, 6, 5 + band, col = "grey90", border = NA)
    graphics::abline(h = 5, col = "grey50")
    for (k in names(colours)) {
      d <- sizes[sizes$n == n & sizes$case == k, ]
      d <- d[order(d$m), ]
      graphics::lines(d$m, d$asymptotic, col = colours[[k]], lwd = 2, type = "o", pch = 19)
      graphics::lines(d$m, d$permutation, col = colours[[k]], lwd = 2, lty = 2, type = "o", pch = 1)
    }
    if (n == lengths[1L])
      graphics::legend("top", titles, col = colours, lwd = 2, ncol = 2, bg = "white", cex = 0.85)
    else
      graphics::legend("top", c("asymptotic", sprintf("permutation (%d)", B), "5 % and 2 standard errors"),
                       lwd = c(2, 2, 8), lty = c(1, 2, 1), pch = c(19, 1, NA), col = c("black", "black", "grey85"),
                       ncol = 2, bg = "white", cex = 0.85)
  }
  invisible(grDevices::dev.off())
  cat("drew", picture, "\n")
}
