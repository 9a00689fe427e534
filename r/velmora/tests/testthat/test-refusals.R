# Every refused argument stops with a message that names the problem.

refusals <- list(
  list(quote(bds(c(1, 2, NA, 4, 5, 6, 7, 8))), "x[3] is NA"),
  list(quote(bds(c(1:5, NaN, 1:5))), "x[6] is NaN"),
  list(quote(bds(c(1:9, Inf, NA))), "x[10] is Inf; the test needs finite values (2 of 11 are not)"),
  list(quote(bds(c(-Inf, 1:9))), "x[1] is -Inf"),
  list(quote(bds(ts(c(1, NA, 3:9), start = 1900))), "x[2] (time 1901) is NA"),
  list(quote(bds(1:6)), "x has 6 values; m = 5 needs at least 7"),
  list(quote(bds(1:3, m = 2)), "x has 3 values; m = 2 needs at least 4"),
  list(quote(bds(1:40, m = 1)), "m must be a whole number from 2 to 16, not 1"),
  list(quote(bds(1:40, m = 17)), "m must be a whole number from 2 to 16, not 17"),
  list(quote(bds(1:40, m = 2.5)), "m must be a whole number from 2 to 16, not 2.5"),
  list(quote(bds(1:40, m = NA)), "m must be a whole number from 2 to 16, not NA"),
  list(quote(bds(1:40, m = "3")), 'm must be a whole number from 2 to 16, not "3"'),
  list(quote(bds(1:40, m = 2:3)), "m must be a whole number from 2 to 16, not a vector of 2"),
  list(quote(bds(1:40, eps = -1)), "eps must be radii of zero or more, finite, not -1"),
  list(quote(bds(1:40, eps = c(1, Inf))), "eps must be radii of zero or more, finite, not Inf"),
  list(quote(bds(1:40, eps = NaN)), "eps must be radii of zero or more, finite, not NaN"),
  list(quote(bds(1:40, eps = NA_real_)), "eps must be radii of zero or more, finite, not NA"),
  list(quote(bds(1:40, eps = numeric(0))), "eps must be radii of zero or more, finite, not a vector of 0"),
  list(quote(bds(1:40, eps = "1")), 'eps must be radii of zero or more, finite, not "1"'),
  list(quote(bds(1:40, eps_sd = -0.5)), "eps_sd must be radii of zero or more, finite, not -0.5"),
  list(quote(bds(1:40, eps_sd = c(1, NA))), "eps_sd must be radii of zero or more, finite, not NA"),
  list(quote(bds(1:40, eps = 1, eps_sd = 1)), "give eps or eps_sd, not both"),
  list(quote(bds(letters)), "x must be a numeric vector or a ts, not character"),
  list(quote(bds(rep(TRUE, 10))), "x must be a numeric vector or a ts, not logical"),
  list(quote(bds(factor(1:10))), "x must be a numeric vector or a ts, not factor"),
  list(quote(bds(complex(real = 1:10))), "x must be a numeric vector or a ts, not complex"),
  list(quote(bds(as.list(1:10))), "x must be a numeric vector or a ts, not list"),
  list(quote(bds(NULL)), "x must be a numeric vector or a ts, not NULL"),
  list(quote(bds(matrix(1:20, 10, 2))), "x must be one series, not a 10 x 2 array"),
  list(quote(bds(1:40, permutations = -1)), "permutations must be a whole number from 0 to 10000000, not -1"),
  list(quote(bds(1:40, permutations = 1.5)), "permutations must be a whole number from 0 to 10000000, not 1.5"),
  list(quote(bds(1:40, seed = -1)), "seed must be a whole number from 0 to 2147483647, not -1"),
  list(quote(bds(1:40, seed = 2^31)), "seed must be a whole number from 0 to 2147483647, not 2147483648")
)

for (r in refusals) {
  test_that(paste("refused:", deparse1(r[[1]])), {
    expect_error(eval(r[[1]]), r[[2]], fixed = TRUE)
  })
}
