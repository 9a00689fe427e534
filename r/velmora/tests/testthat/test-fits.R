# bds() of a fitted model: the same numbers as what the fit leaves passed
# by hand, the result saying what was tested, and a fit without a method
# sent to residuals().

# Every number of two results the same, bit for bit.
samenumbers <- function(got, want) {
  for (f in c("statistic", "p.value", "perm.p.value", "eps", "c1", "cm", "k", "raw.stat", "std.err", "n", "points"))
    expect_identical(got[[f]], want[[f]], label = f)
}

quiet <- function(expr) suppressWarnings(expr)
air <- log(AirPassengers)
fits <- list(
  # name, fit, what bds() tests, data.name, start-up residuals dropped
  list("lm", lm(dist ~ speed, cars), function(f) residuals(f), "residuals(fit)", NULL),
  list("glm, deviance residuals", glm(am ~ wt, binomial, mtcars), function(f) residuals(f), "residuals(fit)", NULL),
  list("Arima, stationary", arima(LakeHuron, c(2, 0, 0)), function(f) residuals(f), "residuals(fit)", 0L),
  list("Arima, d = 1", arima(LakeHuron, c(1, 1, 0)), function(f) residuals(f)[-1], "residuals(fit)[-1]", 1L),
  list("Arima, seasonal", arima(air, c(0, 1, 1), seasonal = c(0, 1, 1)), function(f) residuals(f)[-(1:13)],
       "residuals(fit)[-(1:13)]", 13L),
  list("Arima, conditional sum of squares", quiet(arima(LakeHuron, c(2, 0, 0), method = "CSS")),
       function(f) residuals(f)[-(1:2)], "residuals(fit)[-(1:2)]", 2L)
)

for (cs in fits) {
  test_that(sprintf("a fit is tested as what it leaves: %s", cs[[1]]), {
    fit <- cs[[2]]
    by <- as.vector(cs[[3]](fit))
    got <- bds(fit, m = 3, permutations = 19, seed = 2)
    samenumbers(got, bds(by, m = 3, permutations = 19, seed = 2))
    expect_identical(got$data.name, cs[[4]])
    expect_identical(got$series, "fit")
    expect_identical(got$transform, "residuals")
    expect_identical(got$startup, cs[[5]])
    expect_identical(capture.output(print(got))[1],
                     sprintf("BDS test of %s: n = %d, M = 3, N = %d points, 19 permutations", cs[[4]], length(by),
                             length(by) - 2L))
    samenumbers(bds(fit, m = 3, eps_pairs = 0.3), bds(by, m = 3, eps_pairs = 0.3))
  })
}

test_that("the start-up residuals of a conditional sum of squares are zero", {
  expect_true(all(residuals(quiet(arima(LakeHuron, c(2, 0, 0), method = "CSS")))[1:2] == 0))
})

test_that("a fit with several responses is a panel of their residuals", {
  fit <- lm(cbind(mpg, qsec) ~ wt, mtcars)
  got <- bds(fit, m = 2)
  expect_s3_class(got, "velmora_bds_panel")
  expect_identical(names(got), c("mpg", "qsec"))
  samenumbers(got[["qsec"]], bds(residuals(fit)[, "qsec"], m = 2))
  expect_identical(got[["qsec"]]$data.name, 'residuals(fit)[, "qsec"]')
})

# A stand-in for fGarch's fits (the S4 class fGARCH): the residuals and
# the conditional standard deviations it carries, and its residuals()
# method, standardized on request as fGarch's is.
garch <- new.env()
methods::setClass("fGARCH", slots = c(residuals = "numeric", sigma.t = "numeric", h.t = "numeric"), where = garch)
methods::setGeneric("residuals", where = garch)
methods::setMethod("residuals", "fGARCH", function(object, standardize = FALSE) {
  if (standardize) object@residuals / object@sigma.t else object@residuals
}, where = garch)
standardized <- function(fit) eval(quote(residuals(fit, standardize = TRUE)), list(fit = fit), garch)
sigma <- exp(qnorm(uniforms(700, 31)) / 3)
fit <- methods::new("fGARCH", residuals = qnorm(uniforms(700, 32)) * sigma, sigma.t = sigma, h.t = sigma^2)

test_that("an fGARCH fit is tested as log(z^2) of its standardized residuals, or as z", {
  z <- standardized(fit)
  got <- bds(fit, m = 4, permutations = 9)
  samenumbers(got, bds(log(z^2), m = 4, permutations = 9))
  expect_identical(got$data.name, "log(residuals(fit, standardize = TRUE)^2)")
  expect_identical(got$transform, "log(z^2)")
  expect_identical(capture.output(print(got))[1],
                   "BDS test of log(residuals(fit, standardize = TRUE)^2): n = 700, M = 4, N = 697 points, 9 permutations")
  got <- bds(fit, m = 4, log_squared = FALSE)
  samenumbers(got, bds(z, m = 4))
  expect_identical(got$data.name, "residuals(fit, standardize = TRUE)")
  expect_identical(got$transform, "z")
  expect_false(identical(got$statistic, bds(fit@residuals, m = 4)$statistic))
})

test_that("an fGARCH fit without what fGarch's fits carry, or a log_squared not TRUE or FALSE, is refused", {
  short <- methods::new("fGARCH", residuals = fit@residuals, sigma.t = sigma[-1], h.t = sigma^2)
  expect_error(bds(short), "short is an fGARCH fit without the residuals and sigma.t of equal length", fixed = TRUE)
  for (bad in list(NA, "z", c(TRUE, FALSE), 0))
    expect_error(bds(fit, log_squared = bad), "log_squared must be TRUE or FALSE, not ")
})

test_that("a refusal of what a fit leaves names it, under the user's call", {
  d <- data.frame(x = 1:12, y = c(3, 1, 4, 1, NA, 9, 2, 6, 5, 3, 5, 8))
  f <- lm(y ~ x, d, na.action = na.exclude)
  e <- tryCatch(bds(f, m = 2), error = identity)
  expect_identical(conditionMessage(e), "residuals(f)[5] is NA; the test needs finite values (1 of 12 are not)")
  expect_identical(conditionCall(e), quote(bds(f, m = 2)))
  expect_error(bds(fit, m = 40), "m must be a whole number from 2 to 16, not 40", fixed = TRUE)
  expect_error(bds(f, eps.sd = 1), "bds() has no argument eps.sd", fixed = TRUE)
})

# name, fit without a method
methods::setClass("uGARCHfit", slots = c(fit = "list"), where = garch)
others <- list(
  list("nls", nls(dist ~ a * speed^b, cars, start = list(a = 1, b = 1))),
  list("loess", loess(dist ~ speed, cars)),
  list("HoltWinters", HoltWinters(co2)),
  list("an S4 class of another package", methods::new("uGARCHfit"))
)
for (cs in others) {
  test_that(sprintf("a fit without a method is sent to residuals(): %s", cs[[1]]), {
    fit <- cs[[2]]
    expect_error(bds(fit), sprintf("bds() has no method for a %s; for a fitted model, test what it leaves: bds(residuals(fit))",
                                   class(fit)[1]), fixed = TRUE)
  })
}
