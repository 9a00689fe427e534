\name{plot.velmora_bds}
\alias{plot.velmora_bds}
\title{Plot a BDS Test: Which Dimensions and Radii Reject}
\description{
  Draws the statistics of \code{\link{bds}} in base graphics: \eqn{W(m)}
  against the dimension \eqn{m}, one line per radius, or against the
  radius, one line per \eqn{m}.  A grey band covers
  \eqn{|W| < z_{1 - level/2}}{|W| < z(1 - level/2)}, the region where the
  asymptotic test does not reject, and the points whose p-value (the
  permutation p-value where the test has one) is below \code{level} are
  ringed.
}
\usage{
\method{plot}{velmora_bds}(x, kind = c("m", "eps"), level = 0.05, \dots)
}
\arguments{
  \item{x}{a result of \code{\link{bds}}.}
  \item{kind}{\code{"m"}: \eqn{W} against \eqn{m}, each line labelled by
    how its radius was chosen (\code{eps = 1.5 sd}, \code{pairs 0.7});
    \code{"eps"}: \eqn{W} against the radius as it was given (multiples
    of the standard deviation, shares of pairs, fractions of the range or
    the series' units), one line per \eqn{m}, for a test at several radii.}
  \item{level}{the significance level, strictly between 0 and 1: the band's
    half-width is the normal quantile \eqn{z_{1 - level/2}}{z(1 - level/2)}
    and the ringed points have p-values below it.}
  \item{\dots}{graphical parameters passed on to \code{\link{matplot}}
    (\code{main}, \code{ylim}, \code{col}, \code{lwd}, \ldots), which
    replace the defaults.}
}
\value{
  Invisibly, the data drawn: a list of \code{x} (the dimensions, or the
  radii as given), \code{y} (a matrix, one column per line: the transposed
  \code{statistic} for \code{kind = "m"}, \code{statistic} itself for
  \code{kind = "eps"}), \code{marked} (a logical matrix shaped as
  \code{y}: the ringed points), \code{band} (\eqn{\pm z}{+-z}) and
  \code{lines} (the lines' labels).
}
\seealso{\code{\link{bds}}, \code{\link{tidy.velmora_bds}}.}
\examples{
r <- bds(sunactivity, eps_sd = c(0.5, 1, 1.5, 2))
plot(r)
plot(r, kind = "eps", level = 0.01)
}
