\name{sunactivity}
\alias{sunactivity}
\docType{data}
\title{Yearly Sunspot Numbers, 1700 to 2008}
\description{
  The yearly mean sunspot numbers from 1700 to 2008 (309 values), the
  series of the velmora sources' \file{examples/sunspots.csv}.  A classic
  series with strong nonlinear dependence: its BDS statistics are far from
  zero.
}
\usage{sunactivity}
\format{A \code{ts} of 309 values, yearly, from 1700.}
\source{Public domain data, first published by the National Geophysical
  Data Center.}
\examples{
plot(sunactivity)
bds(sunactivity, m = 3)
}
\keyword{datasets}
