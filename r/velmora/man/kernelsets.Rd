\name{kernelsets}
\alias{kernelsets}
\title{The Kernel Sets of This Processor}
\description{
  The set of kernels that \code{bds} runs on, and every set that this
  processor runs, the plainest first.  All give the same numbers; the
  fastest that the processor runs is used, unless the environment variable
  \env{VELMORA_KERNELS} names another (\code{portable}, \code{popcnt},
  \code{avx2} or \code{avx512}, in any case, blanks around it ignored),
  read once a session.  A name of no set, or of one that the processor
  does not run, leaves the fastest, and the first \code{bds} call warns
  once with the known names.
}
\usage{kernelsets()}
\value{A list: \code{inuse}, the set's name, and \code{runs}, the names
  of the sets the processor runs.}
\examples{
kernelsets()
}
