# missing = "trim": only the missing values (NA, NaN) before the first
# value and after the last are dropped, the result says how many, and a
# refusal names the option.

v <- qnorm(uniforms(400, 51))
# name, series, leading and trailing values dropped
trims <- list(
  list("none", v, 0L, 0L),
  list("leading NA", c(NA, NA, v), 2L, 0L),
  list("trailing NaN", c(v, NaN), 0L, 1L),
  list("both, NA and NaN", c(NaN, NA, v, NA, NA, NA), 2L, 3L),
  list("a ts", ts(c(NA, v, NA), start = 1900), 1L, 1L)
)
for (cs in trims) {
  test_that(sprintf("trim drops the ends alone: %s", cs[[1]]), {
    got <- bds(cs[[2]], m = 3, permutations = 9, missing = "trim")
    want <- bds(v, m = 3, permutations = 9)
    expect_identical(got[setdiff(names(got), c("data.name", "series", "trimmed"))],
                     want[setdiff(names(want), c("data.name", "series", "trimmed"))])
    expect_identical(got$trimmed, c(start = cs[[3]], end = cs[[4]]))
    heading <- capture.output(print(got))[1]
    if (cs[[3]] + cs[[4]] > 0L)
      expect_match(heading, sprintf("n = 400 (missing values dropped: %d at the start, %d at the end), M = 3",
                                    cs[[3]], cs[[4]]), fixed = TRUE)
    else
      expect_match(heading, "n = 400, M = 3", fixed = TRUE)
  })
}

test_that("the default refuses missing values and keeps today's numbers", {
  expect_identical(bds(v, m = 3)$trimmed, c(start = 0L, end = 0L))
  expect_error(bds(v, missing = "drop"), "should be one of")
})

# the core's words: the option named where a missing value ends the
# series, the counts of a trimmed series among the values kept
end <- 'missing = "trim" drops the missing values before the first value and after the last'
refusals <- list(
  list(quote(bds(c(NA, 1:9))), paste0("x[1] is NA; the test needs finite values (1 of 10 are not); ", end)),
  list(quote(bds(c(1:5, NA, 1:5, NaN))), paste0("x[6] is NA; the test needs finite values (2 of 12 are not); ", end)),
  list(quote(bds(c(1:5, NA, 1:5))), "x[6] is NA; the test needs finite values (1 of 11 are not)"),
  list(quote(bds(c(1:9, Inf))), "x[10] is inf; the test needs finite values (1 of 10 are not)"),
  list(quote(bds(c(NA, NA, 1:5, NA, 1:5, NA), missing = "trim")),
       "x[8] is NA; the test needs finite values (1 of 11 are not)"),
  list(quote(bds(c(NA, 1:9, Inf), missing = "trim")), "x[11] is inf; the test needs finite values (1 of 10 are not)"),
  list(quote(bds(c(NA, NaN, NA), missing = "trim")), "x has 0 values; m = 5 needs at least 7"),
  list(quote(bds(c(NA, 1:5), missing = "trim")), "x has 5 values; m = 5 needs at least 7"),
  list(quote(bds(c(NA, 1:9), m = 1, missing = "trim")), "m must be a whole number from 2 to 16, not 1")
)
for (r in refusals) {
  test_that(paste("refused:", deparse1(r[[1]])), {
    e <- tryCatch(eval(r[[1]]), error = identity)
    expect_identical(conditionMessage(e), r[[2]])
    expect_identical(conditionCall(e), r[[1]])
  })
}

test_that("a panel trims each column on its own", {
  d <- data.frame(a = c(NA, v, NA), b = c(v[1:200], rep(NA, 202)))
  got <- bds(d, m = 3, missing = "trim")
  expect_identical(got$a$trimmed, c(start = 1L, end = 1L))
  expect_identical(got$b$trimmed, c(start = 0L, end = 202L))
  expect_identical(got$b$statistic, bds(v[1:200], m = 3)$statistic)
  out <- capture.output(print(got))
  expect_identical(out[grep("^[ab]: ", out)], c("a: missing values dropped: 1 at the start, 1 at the end",
                                                 "b: missing values dropped: 0 at the start, 202 at the end"))
  expect_error(bds(d, m = 3), paste0("d$a[1] is NA; the test needs finite values (2 of 402 are not); ", end), fixed = TRUE)
})
