# A reproducible series for tests that need one beside the sunspots,
# independent of R's random number generator: the minimal standard
# generator (16807 x mod 2^31 - 1, exact in doubles).
uniforms <- function(n, start = 12345) {
  x <- numeric(n)
  s <- start
  for (i in seq_len(n)) {
    s <- (16807 * s) %% 2147483647
    x[i] <- s / 2147483647
  }
  x
}

# Whole numbers from 0 to top - 1 with many ties, from the same generator.
ties <- function(n, top, start) floor(uniforms(n, start) * top)

# The sample standard deviation, divisor n - 1: the mean, then the sum of
# squared deviations, each a plain loop in doubles.
samplesd <- function(x) {
  mean <- 0
  for (v in x) mean <- mean + v
  mean <- mean / length(x)
  ss <- 0
  for (v in x) ss <- ss + (v - mean) * (v - mean)
  sqrt(ss / (length(x) - 1))
}

# The least distance |x_i - x_j| between two of the first N points at which
# the count k of their N (N - 1) / 2 pairs within it makes k / pairs >=
# share, both taken as doubles, by brute force over every pair.
pairsradius <- function(x, N, share) {
  p <- x[seq_len(N)]
  d <- sort(abs(outer(p, p, "-"))[upper.tri(diag(N))])
  within <- findInterval(d, d)
  min(d[within / length(d) >= share])
}
