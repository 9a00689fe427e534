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
