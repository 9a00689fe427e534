\name{tidy.velmora_bds}
\alias{tidy.velmora_bds}
\title{Tidy a BDS Test}
\description{
  The results of \code{\link{bds}} as a data frame in the columns of the
  \pkg{generics} package's \code{tidy} generic (the one \pkg{broom}
  re-exports), to collect tests across models.  The method is registered
  when \pkg{generics} is installed; \pkg{velmora} does not need it.
}
\usage{
\method{tidy}{velmora_bds}(x, \dots)
}
\arguments{
  \item{x}{a result of \code{\link{bds}}.}
  \item{\dots}{not used.}
}
\value{
  A data frame with one row per radius and dimension: \code{m},
  \code{eps} (the radius in the series' units), \code{statistic}
  (\eqn{W(m)}), \code{p.value} (the asymptotic two-sided p-value),
  \code{perm.p.value} (with permutations only) and \code{method}
  (\code{"BDS test"}, or \code{"BDS test, B permutations"}).
  \code{as.data.frame} gives every column of the result.
}
\seealso{\code{\link{bds}}, \code{\link{plot.velmora_bds}}.}
\examples{
if (requireNamespace("generics", quietly = TRUE))
  generics::tidy(bds(sunactivity, m = 3, eps_sd = c(1, 1.5)))
}
