\name{tidy.velmora_bds}
\alias{tidy.velmora_bds}
\alias{glance.velmora_bds}
\alias{tidy.velmora_bds_panel}
\alias{glance.velmora_bds_panel}
\title{Tidy a BDS Test: One Row per Statistic, or per Test}
\description{
  The results of \code{\link{bds}} as frames in the columns of the
  \pkg{generics} package's \code{tidy} and \code{glance} generics (the ones
  \pkg{broom} re-exports), to collect tests across models and series.  The
  methods are registered when \pkg{generics} is installed; \pkg{velmora}
  does not need it.  Each is a tibble when \pkg{tibble} is installed, else
  a data frame.
}
\usage{
\method{tidy}{velmora_bds}(x, \dots)
\method{glance}{velmora_bds}(x, \dots)
\method{tidy}{velmora_bds_panel}(x, \dots)
\method{glance}{velmora_bds_panel}(x, \dots)
}
\arguments{
  \item{x}{a result of \code{\link{bds}}: one test, or a panel's.}
  \item{\dots}{not used.}
}
\value{
  \code{tidy}: one row per radius and dimension, with the columns
  \code{m}, \code{eps} (the radius in the series' units), \code{eps.sd}
  (its multiple of the standard deviation, \code{NA} when the radius was
  chosen otherwise), \code{statistic} (\eqn{W(m)}), \code{p.value} (the
  asymptotic two-sided p-value), \code{parameter} (the dimension \eqn{m}
  of the statistic, as R's tests name their parameter),
  \code{perm.p.value} (\code{NA} without permutations, so that tests with
  and without them bind into one frame), \code{permutations} (their
  number \eqn{B}) and \code{method} (\code{"BDS test"}, or \code{"BDS
  test, B permutations"}).

  \code{glance}: one row per test, with the columns \code{data.name} (what
  was tested, as \code{bds} records it), \code{transform}, \code{n},
  \code{points} (\eqn{N}), \code{m} (\eqn{M}), \code{radii} (their
  number), \code{eps.kind}, \code{permutations}, \code{seed},
  \code{trimmed.start} and \code{trimmed.end} (the missing values that
  \code{missing = "trim"} dropped) and \code{method}.

  For a panel, both begin with the column \code{series}, the series'
  name.  \code{as.data.frame} gives every column of the result.
}
\seealso{\code{\link{bds}}, \code{\link{plot.velmora_bds}}.}
\examples{
if (requireNamespace("generics", quietly = TRUE)) {
  generics::tidy(bds(sunactivity, m = 3, eps_sd = c(1, 1.5)))
  generics::glance(bds(diff(log(EuStockMarkets)), m = 3))
}
}
