\name{bds}
\alias{bds}
\alias{bds.default}
\alias{bds.lm}
\alias{bds.Arima}
\alias{bds.fGARCH}
\alias{bds.matrix}
\alias{bds.data.frame}
\alias{bds.mts}
\alias{bds.zoo}
\alias{print.velmora_bds}
\alias{print.velmora_bds_panel}
\alias{as.data.frame.velmora_bds_panel}
\alias{plot.velmora_bds_panel}
\alias{[.velmora_bds_panel}
\alias{summary.velmora_bds}
\alias{print.summary.velmora_bds}
\alias{as.data.frame.velmora_bds}
\title{The BDS Test of Independence}
\description{
  The BDS test of whether a series is independent and identically
  distributed: for each embedding dimension \eqn{m = 2, \dots, M} the
  standardised difference \eqn{W(m)} between \eqn{C(m)}, the fraction of
  pairs of \eqn{m}-histories \eqn{(x_i, \dots, x_{i+m-1})} within
  \code{eps} of each other in every coordinate, and \eqn{C(1)^m}, its value
  for an i.i.d. series.  Under the null each \eqn{W(m)} is asymptotically
  standard normal; a large \eqn{|W|} says the series (typically a model's
  residuals) hides nonlinear dependence.

  \code{bds} is generic: it tests a series (\code{bds.default}), what a
  fitted model leaves (\code{lm}, \code{glm}, \code{Arima} and
  \pkg{fGarch}'s \code{fGARCH} fits), or each column of a panel
  (\code{matrix}, \code{data.frame}, \code{mts}, \pkg{zoo} and \pkg{xts}).
}
\usage{
bds(x, \dots)

\method{bds}{default}(x, m = 5, eps = NULL, eps_sd = 1.5, eps_pairs = NULL, eps_range = NULL,
    permutations = 0, seed = 1, missing = c("refuse", "trim"), \dots)
\method{bds}{lm}(x, \dots)
\method{bds}{Arima}(x, \dots)
\method{bds}{fGARCH}(x, log_squared = TRUE, \dots)
\method{bds}{matrix}(x, \dots)
\method{bds}{data.frame}(x, \dots)
\method{bds}{mts}(x, \dots)
\method{bds}{zoo}(x, \dots)

\method{print}{velmora_bds}(x, \dots)
\method{summary}{velmora_bds}(object, \dots)
\method{print}{summary.velmora_bds}(x, digits = max(3L, getOption("digits") - 3L), \dots)
\method{as.data.frame}{velmora_bds}(x, row.names = NULL, optional = FALSE, \dots)
\method{print}{velmora_bds_panel}(x, \dots)
\method{as.data.frame}{velmora_bds_panel}(x, row.names = NULL, optional = FALSE, \dots)
}
\arguments{
  \item{x}{the series: a numeric vector or a \code{ts} (integers are
    accepted), a matrix with one column or one row, or a \pkg{zoo} or
    \pkg{xts} series with one column.  Every value must be finite:
    \code{NA}, \code{NaN} and infinities are refused (the message gives the
    first one's position), and only \code{missing = "trim"} removes any.

    A fitted model: an \code{lm} or \code{glm} fit, whose
    \code{residuals()} are tested (a \code{glm}'s deviance residuals; for
    another type, test \code{residuals(fit, type = )} yourself; a fit with
    several responses gives a panel of their residuals); an
    \code{Arima} fit (\code{stats::arima}, or \pkg{forecast}'s), whose
    residuals are tested without their start-up values (below); an
    \code{fGARCH} fit of \pkg{fGarch}, whose standardized residuals
    \eqn{z} are tested, as \code{log(z^2)} by default (\code{log_squared}).
    A fit of another class is refused with a message that says to test
    \code{residuals(fit)}.

    A panel: a matrix with several rows and columns, a data frame, an
    \code{mts}, or a \pkg{zoo} or \pkg{xts} series with several columns;
    each column is tested as \code{bds.default} tests it alone, with the
    same arguments, the columns at once, spread over the threads.

    For the methods of the results, the result of \code{bds} (or of its
    \code{summary}).}
  \item{m}{the largest embedding dimension \eqn{M}, a whole number from 2 to 16.}
  \item{eps}{the radius in the series' units; a vector gives one test per
    radius.  Each must be zero or more and finite.}
  \item{eps_sd}{the radius as multiples of the sample standard deviation of
    \code{x} (divisor \eqn{n - 1}), each zero or more; a vector gives one
    test per radius.  1.5 when no radius argument is given; the radius must
    be finite (a standard deviation that overflows is refused).}
  \item{eps_pairs}{the radius as a share \eqn{P}, \eqn{0 < P < 1}, of the
    \eqn{N(N - 1)/2} pairs of the measured points: the least distance
    \eqn{|x_i - x_j|} between two of them at which \eqn{C(1)} reaches
    \eqn{P}.  A vector gives one test per share.}
  \item{eps_range}{the radius as a fraction \eqn{F > 0} of the range
    \code{max(x) - min(x)}, which must be finite, as \eqn{F} times it must.
    A vector gives one test per fraction.

    At most one of \code{eps}, \code{eps_sd} (given explicitly),
    \code{eps_pairs} and \code{eps_range}: two together are refused.}
  \item{permutations}{the number \eqn{B} of random reorderings of \code{x}
    for permutation p-values, a whole number from 0 (none) to 10000000;
    the radii times \eqn{1 + B} may not pass 1000000000.}
  \item{seed}{the seed of the reorderings, a whole number from 0 to
    2147483647.  The reorderings do not use R's random number generator:
    one seed gives the same p-values everywhere, and those of the
    command-line program \command{velmora --permutations B --seed S}.}
  \item{missing}{\code{"refuse"} (the default): a missing value
    (\code{NA} or \code{NaN}) is refused, with a message that names this
    argument when the series begins or ends with one; \code{"trim"}: the missing values before the first value and
    after the last are dropped, which keeps the timing of the rest, and
    the result says how many (\code{trimmed}).  A missing value between
    two values is refused either way.}
  \item{log_squared}{what is tested of an \code{fGARCH} fit's standardized
    residuals \eqn{z}, \code{residuals(fit, standardize = TRUE)} (the
    fit's \code{residuals} over its \code{sigma.t}): \code{log(z^2)}
    (\code{TRUE}, the default) or \eqn{z} itself (\code{FALSE}).  The
    test of \eqn{z} rejects far too seldom (see Fitted models below).
    Python's \code{bds_test} takes the same argument for a fit's
    \code{std_resid}.}
  \item{object}{the result of \code{bds}.}
  \item{digits}{significant digits of the numbers that \code{summary} prints.}
  \item{row.names, optional}{as for \code{\link{as.data.frame}};
    \code{row.names} replaces the default row names.}
  \item{\dots}{for the methods of \code{bds}, the arguments of
    \code{bds.default} (\code{m}, \code{eps}, \dots, \code{missing}); an
    argument that none of them takes is refused.  Not used by the
    methods of the results.}
}
\details{
  Every dimension is measured on the same \eqn{N = n - M + 1} points: the
  first \eqn{N} \eqn{m}-histories for each \eqn{m}, whatever \eqn{m}, so that
  \eqn{C(1)}, \eqn{K} and every \eqn{C(m)} come from one set of points;
  the last \eqn{M - 1} values enter only as the later coordinates of
  histories.  \eqn{W(m)} is
  \deqn{W(m) = \sqrt{N}\,\frac{C(m) - C(1)^m}{\sigma(m)},}
  with \eqn{\sigma(m)} estimated from \eqn{C(1)} and the triple estimate
  \eqn{K}.  The p-value is two-sided, \eqn{\mathrm{erfc}(|W| / \sqrt{2})};
  the permutation p-value is \eqn{(1 + \#\{b : |W_b| \ge |W|\}) / (B + 1)}
  over the \eqn{B} reorderings, the same reorderings for every radius.

  The computation makes the packed grid of close pairs a band of rows at a
  time, on as many threads as the machine has (at most
  \code{VELMORA_THREADS} if that environment variable is set), in about 42
  bytes per point (42 MB at \eqn{n = 1{,}000{,}000}); if that cannot be
  allocated, \code{bds} stops with an error and the session goes on.  Degenerate cases (\eqn{N < 3}, a radius so
  small that no pair is close, or so large that every pair is) give
  \code{NaN} or infinite statistics without a message.

  Every limit and message comes from the same compiled core as the
  command-line program's and the Python package's, and so does every
  number.  Below 500 points the asymptotic p-values reject an i.i.d. series
  too often; without permutations \code{print} and \code{summary} then
  end with a line that says so (no warning is raised: simulations call
  \code{bds} many times).

  Python's \pkg{statsmodels} has a \code{bds} that leaves out the other
  end of the series: where \code{bds} here measures the first \eqn{N}
  points, it measures the last.  The two give different numbers for the
  same series even where both use \eqn{n - 1} points (\eqn{M = 2}): over
  200 normal series of \eqn{n = 200}, \eqn{|\Delta W|} had a median of
  0.40 and a maximum of 2.6, while \code{bds} of the reversed series came
  within a median 0.003 of statsmodels.  Which end is left out matters
  that much: \eqn{|W(x) - W(rev(x))|} at \eqn{M = 2} over 200 normal
  series of \eqn{n = 200} has a median of 0.44 and a maximum of 2.5
  (\file{scripts/residual-sizes.R} of the sources measures it).
}
\section{Fitted models}{
  Test what a model leaves, not the series it was fitted to: after a
  linear model or an ARMA, its residuals; after a GARCH, \code{log(z^2)} of
  its standardized residuals \eqn{z}.  The test of \eqn{z} itself hardly
  ever rejects, whether the p-values are asymptotic or from permutations
  (at \eqn{n = 1000}, 5 \% tests rejected 1.6, 0.3, 0.1 and 0.1 \% of
  GARCH(1,1) fits for \eqn{m = 2, \dots, 5}), where \code{log(z^2)} keeps
  close to 5 \% (5.3, 5.0, 4.8 and 4.9 \%).  \pkg{fGarch}'s \code{residuals(fit)} are not
  standardized by default; \code{bds(fit)} standardizes them.

  An \code{Arima} fit's first residuals are made while the fit starts up:
  the first \eqn{d + Ds} of a differenced model (the diffuse start, as
  \pkg{statsmodels}' \code{loglikelihood_burn}), or the first
  \code{n.cond} that a conditional sum of squares sets to zero.  They are
  left out, and \code{data.name} says so (\code{residuals(fit)[-(1:13)]});
  to test every residual, pass \code{residuals(fit)}.

  The permutation p-values keep the size of the test of a series of
  independent values; they do not correct for the estimation of the
  model's parameters.  The page \emph{Testing what a model leaves} of
  velmora's documentation (\file{docs/residuals.md} in its sources) says
  why, with the sizes measured for each kind of residual.
}
\value{
  \code{bds} returns an object of class \code{"velmora_bds"}, a list with
  \item{statistic}{the matrix of \eqn{W(m)}: one row per radius, one column
    per dimension \eqn{m = 2, \dots, M} (dimnames \code{eps} and \code{m}).}
  \item{p.value}{the asymptotic p-values, the same shape.}
  \item{perm.p.value}{the permutation p-values, the same shape, or
    \code{NULL} without permutations.}
  \item{eps}{the radii in the series' units.}
  \item{eps.sd}{the radii as multiples of the standard deviation when they
    were chosen so, else \code{NULL}.}
  \item{eps.kind}{how the radii were chosen: \code{"eps"} in the series'
    units, \code{"sd"} as multiples of the standard deviation,
    \code{"pairs"} as shares of pairs, \code{"range"} as fractions of the
    range.}
  \item{eps.given}{the values as given: radii, multiples, shares or
    fractions.}
  \item{m, n, points}{\eqn{M}, the length \eqn{n} of the series tested
    (without the values that \code{missing = "trim"} or a fit's start-up
    left out), and \eqn{N = n - M + 1}.}
  \item{c1, k}{\eqn{C(1)} and \eqn{K} for each radius.}
  \item{cm}{\eqn{C(m)}, shaped as \code{statistic}.}
  \item{raw.stat, std.err}{\eqn{C(m) - C(1)^m} and its standard error,
    shaped as \code{statistic}, which is their ratio; \code{NaN} where the
    core does not give them.}
  \item{permutations, seed}{\eqn{B} and the seed.}
  \item{method}{\code{"BDS test"}, or \code{"BDS test, B permutations"}.}
  \item{data.name}{what was tested, as an expression: the one given as
    \code{x}, \code{residuals(fit)}, \code{residuals(fit)[-(1:13)]},
    \code{log(residuals(fit, standardize = TRUE)^2)}, or a panel's column
    (\code{X[, "a"]}, \code{X$a}).  A value spelled out (as
    \code{do.call} gives it) is named \code{x}.}
  \item{series}{the series' name: the expression given, the fit's, or the
    column's name.}
  \item{transform}{what was made of it: \code{"none"}, \code{"residuals"},
    \code{"z"} or \code{"log(z^2)"}.}
  \item{trimmed}{the numbers of missing values dropped at the
    \code{start} and at the \code{end} (0 and 0 unless \code{missing = "trim"}).}
  \item{startup}{for an \code{Arima} fit, the number of start-up
    residuals left out.}
  \item{short.series, note}{whether there are fewer than 500 points and no
    permutations, and then the line that \code{print} ends with (else
    \code{NULL}).}

  The row names of the matrices are the radii to 6 significant digits, or
  as many more as it takes to tell different radii apart.

  A panel gives an object of class \code{"velmora_bds_panel"}: a list of
  these results, one per column, named by the columns' names (\code{V1},
  \code{V2}, \dots where a column has no name of its own), with the
  attribute \code{data.name}.  \code{print} shows one table with the
  series' names and lengths; \code{as.data.frame}, \code{tidy} and
  \code{glance} give long frames whose first column, \code{series}, is
  the name; \code{[} keeps the class; \code{plot} takes one series,
  \code{plot(r[["a"]])}.

  \code{print} shows the table of the command-line program: for each radius
  and \eqn{m}, the radius, its multiple, share or fraction as given,
  \eqn{W} and its p-values; what was tested heads it.  \code{summary} adds \eqn{C(1)},
  \eqn{K}, \eqn{C(m)} and \eqn{C(1)^m}.  \code{as.data.frame} gives one row
  per radius and dimension, with the columns \code{eps}, \code{eps.sd},
  \code{m}, \code{statistic}, \code{p.value}, \code{perm.p.value} (with
  permutations), \code{c1}, \code{cm}, \code{k}, \code{raw.stat},
  \code{std.err}, \code{eps.kind} and \code{eps.given}.
}
\references{
  Brock, W. A., Dechert, W. D., Scheinkman, J. A. and LeBaron, B. (1996).
  A test for independence based on the correlation dimension.
  \emph{Econometric Reviews}, \bold{15}, 197--235.
}
\seealso{\code{\link{sunactivity}}, the series of the example; \code{\link{plot.velmora_bds}} and
  \code{\link{tidy.velmora_bds}} (with \code{glance}).}
\examples{
r <- bds(sunactivity)            # M = 5, eps = 1.5 standard deviations
r
r$statistic[, "3"]               # W(3)
bds(sunactivity, m = 3, eps_sd = c(0.5, 1, 2))
bds(sunactivity, m = 3, eps_pairs = c(0.1, 0.3))   # radii within which 10\% and 30\% of pairs lie
bds(sunactivity, m = 3, eps_range = 0.1)           # a tenth of max - min
as.data.frame(bds(sunactivity, m = 3, permutations = 99, seed = 7))
summary(r)

bds(c(NA, diff(log(sunactivity + 1))), m = 3, missing = "trim")   # a leading NA dropped
fit <- arima(log(AirPassengers), c(0, 1, 1), seasonal = c(0, 1, 1))
bds(fit, m = 3)                  # residuals(fit)[-(1:13)]: without the start-up values
bds(lm(dist ~ speed, cars), m = 3)
p <- bds(diff(log(EuStockMarkets)), m = 3)   # a panel: each column as alone
p
as.data.frame(p)[1:4, 1:6]
}
\keyword{htest}
\keyword{ts}
