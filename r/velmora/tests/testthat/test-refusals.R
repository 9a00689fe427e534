# Every refused argument stops with a message that names the problem: the
# core's for every limit (as R names the arguments and counts from 1), the
# package's own for what is not a number of R's.

finite <- "the test needs finite values"
refusals <- list(
  list(quote(bds(c(1, 2, NA, 4, 5, 6, 7, 8))), paste0("x[3] is NA; ", finite, " (1 of 8 are not)")),
  list(quote(bds(c(1:5, NaN, NA, 1:5))), paste0("x[6] is NaN; ", finite, " (2 of 12 are not)")),
  list(quote(bds(c(1:5, NA, NaN, 1:5))), paste0("x[6] is NA; ", finite, " (2 of 12 are not)")),
  list(quote(bds(c(1:5, NaN, 1:5))), "x[6] is NaN"),
  list(quote(bds(c(1:9, Inf, NA))), paste0("x[10] is inf; ", finite, " (2 of 11 are not)")),
  list(quote(bds(c(-Inf, 1:9))), "x[1] is -inf"),
  list(quote(bds(ts(c(1, NA, 3:9), start = 1900))), "x[2] is NA;"),
  list(quote(bds(1:6)), "x has 6 values; m = 5 needs at least 7"),
  list(quote(bds(1:3, m = 2)), "x has 3 values; m = 2 needs at least 4"),
  list(quote(bds(1:40, m = 1)), "m must be a whole number from 2 to 16, not 1"),
  list(quote(bds(1:40, m = 17)), "m must be a whole number from 2 to 16, not 17"),
  list(quote(bds(1:40, m = 2.5)), "m must be a whole number from 2 to 16, not 2.5"),
  list(quote(bds(1:40, m = NA)), "m must be a single number, not NA"),
  list(quote(bds(1:40, m = "3")), 'm must be a single number, not "3"'),
  list(quote(bds(1:40, m = 2:3)), "m must be a single number, not a vector of 2"),
  list(quote(bds(1:40, m = TRUE)), "m must be a single number, not TRUE"),
  list(quote(bds(1:40, eps = NA_real_)), "eps NA is not a radius (a finite number of zero or more)"),
  list(quote(bds(1:40, eps = NA)), "eps must be numbers, not NA"),
  list(quote(bds(1:40, eps = c(1, NaN, NA))), "eps nan is not a radius (a finite number of zero or more)"),
  list(quote(bds(1:40, eps_pairs = c(0.5, NA, NaN))), "eps_pairs NA is not a share of pairs (a number between 0 and 1)"),
  list(quote(bds(1:40, eps_range = c(-1, NA))), "eps_range -1 is not a fraction of the range"),
  list(quote(bds(1:40, eps = "1")), 'eps must be numbers, not "1"'),
  list(quote(bds(1:40, eps_pairs = TRUE)), "eps_pairs must be numbers, not TRUE"),
  list(quote(bds(1:40, eps_sd = c(1, NA))), "eps_sd NA is not a multiple of the standard deviation"),
  list(quote(bds(letters)), "x must be a numeric vector or a ts, not character"),
  list(quote(bds(rep(TRUE, 10))), "x must be a numeric vector or a ts, not logical"),
  list(quote(bds(factor(1:10))), "x must be a numeric vector or a ts, not factor"),
  list(quote(bds(complex(real = 1:10))), "x must be a numeric vector or a ts, not complex"),
  list(quote(bds(as.list(1:10))), "x must be a numeric vector or a ts, not list"),
  list(quote(bds(NULL)), "x must be a numeric vector or a ts, not NULL"),
  list(quote(bds(array(1:24, c(2, 3, 4)))), "x must be one series, not a 2 x 3 x 4 array"),
  list(quote(bds(1:40, permutations = 1.5)), "permutations must be a whole number from 0 to 10000000, not 1.5"),
  list(quote(bds(1:40, permutations = TRUE)), "permutations must be a single number, not TRUE"),
  list(quote(bds(1:40, seed = TRUE)), "seed must be a single number, not TRUE"),
  list(quote(bds(1:40, eps = rep(1, 101), permutations = 1e7)),
       "101 radii and permutations 10000000 make 1010000101 test calls, more than the 1000000000 one run serves")
)

for (r in refusals) {
  test_that(paste("refused:", deparse1(r[[1]])), {
    expect_error(eval(r[[1]]), r[[2]], fixed = TRUE)
  })
}

test_that("the core's refusals name the call of bds, NA or not", {
  for (call in list(quote(bds(c(1, NA, 3:9))), quote(bds(c(1, NaN, 3:9))), quote(bds(1:40, m = 40))))
    expect_identical(conditionCall(tryCatch(eval(call), error = identity)), call)
})

# The table that the Python package's tests read as well: the same
# arguments refused with the same message of the core in both.
shared <- read.csv(test_path("fixtures", "refusals.csv"), colClasses = "character")
series <- list(count = as.double(1:40), wide = rep(c(1.7e308, -1.7e308), 10))
arguments <- function(text) {
  pairs <- strsplit(strsplit(text, ";", fixed = TRUE)[[1L]], "=", fixed = TRUE)
  values <- lapply(pairs, function(p) if (length(p) < 2L) numeric(0) else as.numeric(strsplit(p[2L], ",")[[1L]]))
  stats::setNames(values, vapply(pairs, `[`, "", 1L))
}

for (i in seq_len(nrow(shared))) {
  cs <- shared[i, ]
  test_that(sprintf("refused as in Python: %s, %s", cs$series, if (nzchar(cs$args)) cs$args else "defaults"), {
    got <- tryCatch(do.call(bds, c(list(series[[cs$series]]), arguments(cs$args))), error = conditionMessage)
    expect_identical(got, cs$message)
  })
}
