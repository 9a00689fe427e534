\name{bds}
\alias{bds}
\alias{print.velmora_bds}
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
}
\usage{
bds(x, m = 5, eps = NULL, eps_sd = 1.5, eps_pairs = NULL, eps_range = NULL,
    permutations = 0, seed = 1)

\method{print}{velmora_bds}(x, \dots)
\method{summary}{velmora_bds}(object, \dots)
\method{print}{summary.velmora_bds}(x, digits = max(3L, getOption("digits") - 3L), \dots)
\method{as.data.frame}{velmora_bds}(x, row.names = NULL, optional = FALSE, \dots)
}
\arguments{
  \item{x}{the series: a numeric vector or a \code{ts} (integers are
    accepted; a matrix only with one column or one row).  Every value must
    be finite: \code{NA}, \code{NaN} and infinities are refused, never
    removed (the message gives the first one's position and calls an
    \code{NA} \code{NaN}, as the compiled core sees it).  For the methods, the result of \code{bds} (or of its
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
  \item{object}{the result of \code{bds}.}
  \item{digits}{significant digits of the numbers that \code{summary} prints.}
  \item{row.names, optional}{as for \code{\link{as.data.frame}};
    \code{row.names} replaces the default row names.}
  \item{\dots}{not used.}
}
\details{
  Every dimension is measured on the same \eqn{N = n - M + 1} points: the
  first \eqn{N} \eqn{m}-histories for each \eqn{m}, whatever \eqn{m}, so that
  \eqn{C(1)}, \eqn{K} and every \eqn{C(m)} come from one set of points.
  (Implementations that trim each dimension separately get slightly
  different numbers.)  \eqn{W(m)} is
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
}
\value{
  \code{bds} returns an object of class \code{"velmora_bds"}, a list with
  \item{statistic}{the matrix of \eqn{W(m)}: one row per radius, one column
    per dimension \eqn{m = 2, \dots, M} (dimnames \code{eps} and \code{m}).}
  \item{p.value}{the asymptotic p-values, the same shape.}
  \item{perm.p.value}{the permutation p-values, the same shape, or
    \code{NULL} without permutations.}
  \item{eps}{the radii in the series' units.}
  \item{eps_sd}{the radii as multiples of the standard deviation when they
    were chosen so, else \code{NULL}.}
  \item{eps.kind}{how the radii were chosen: \code{"eps"} in the series'
    units, \code{"sd"} as multiples of the standard deviation,
    \code{"pairs"} as shares of pairs, \code{"range"} as fractions of the
    range.}
  \item{eps.given}{the values as given: radii, multiples, shares or
    fractions.}
  \item{m, n, points}{\eqn{M}, the length \eqn{n} of the series, and
    \eqn{N = n - M + 1}.}
  \item{c1, k}{\eqn{C(1)} and \eqn{K} for each radius.}
  \item{cm}{\eqn{C(m)}, shaped as \code{statistic}.}
  \item{raw.stat, std.err}{\eqn{C(m) - C(1)^m} and its standard error,
    shaped as \code{statistic}, which is their ratio; \code{NaN} where the
    core does not give them.}
  \item{permutations, seed, data.name}{\eqn{B}, the seed, and the
    expression given as \code{x}.}
  \item{short.series, note}{whether there are fewer than 500 points and no
    permutations, and then the line that \code{print} ends with (else
    \code{NULL}).}

  The row names of the matrices are the radii to 6 significant digits, or
  as many more as it takes to tell different radii apart.

  \code{print} shows the table of the command-line program: for each radius
  and \eqn{m}, the radius, its multiple, share or fraction as given,
  \eqn{W} and its p-values.  \code{summary} adds \eqn{C(1)},
  \eqn{K}, \eqn{C(m)} and \eqn{C(1)^m}.  \code{as.data.frame} gives one row
  per radius and dimension, with the columns \code{eps}, \code{eps_sd},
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
  \code{\link{tidy.velmora_bds}}.}
\examples{
r <- bds(sunactivity)            # M = 5, eps = 1.5 standard deviations
r
r$statistic[, "3"]               # W(3)
bds(sunactivity, m = 3, eps_sd = c(0.5, 1, 2))
bds(sunactivity, m = 3, eps_pairs = c(0.1, 0.3))   # radii within which 10\% and 30\% of pairs lie
bds(sunactivity, m = 3, eps_range = 0.1)           # a tenth of max - min
as.data.frame(bds(sunactivity, m = 3, permutations = 99, seed = 7))
summary(r)
}
\keyword{htest}
\keyword{ts}
