# plot(), tidy() and as.data.frame() against the result's own numbers, the
# normal quantiles from tables, and the long table that Python's
# to_frame() must give too (fixtures/frame.csv, the program's numbers).

noise <- qnorm(uniforms(300, 13000))
results <- list(
  pairs = function() bds(noise, eps_pairs = c(0.3, 0.5, 0.7)),
  permutations = function() bds(noise, m = 4, eps_pairs = c(0.3, 0.5), permutations = 199, seed = 5),
  one = function() bds(noise, m = 6, eps = 0.6),
  sunspots = function() bds(sunactivity, eps_sd = c(0.5, 1, 1.5, 2))
)

drawn <- function(r, ...) {
  grDevices::pdf(NULL)
  on.exit(grDevices::dev.off())
  plot(r, ...)
}

used <- function(r) if (is.null(r$perm.p.value)) r$p.value else r$perm.p.value

for (name in names(results)) {
  test_that(sprintf("plot() draws the statistics against m and the radius (%s)", name), {
    r <- results[[name]]()
    for (level in c(0.05, 0.01, 0.2)) {
      d <- drawn(r, level = level)
      expect_identical(d$x, 2:r$m)
      expect_identical(d$y, t(r$statistic))
      expect_identical(d$marked, t(used(r) < level))
      e <- drawn(r, kind = "eps", level = level)
      expect_identical(e$x, r$eps.given)
      expect_identical(e$y, r$statistic)
      expect_identical(e$marked, used(r) < level)
      expect_identical(e$lines, sprintf("m = %d", 2:r$m))
    }
  })
}

test_that("the band lies at the two-sided normal quantile", {
  # and levels where 1 - level / 2 is 1
  quantiles <- c("0.05" = 1.959963984540054, "0.01" = 2.5758293035489004, "0.2" = 1.2815515655446004,
                 "1e-16" = 8.3047854251941118, "1e-300" = 37.06578788077212, "0.999" = 0.0012533144654324167)
  for (level in names(quantiles))
    expect_equal(drawn(results$pairs(), level = as.numeric(level))$band, c(-1, 1) * quantiles[[level]],
                 tolerance = 1e-12)
})

test_that("the fixtures mark some points and not others, by the permutation p-values where there are", {
  for (name in c("pairs", "permutations", "one")) {
    p <- used(results[[name]]())
    expect_true(any(p < 0.05) && any(p >= 0.05), label = name)
  }
  r <- results$permutations()
  expect_true(any((r$p.value < 0.05) != (r$perm.p.value < 0.05)))
})

test_that("the lines say how the radius was chosen; ... reaches the graphics; a bad level is refused", {
  expect_identical(drawn(bds(noise, eps_sd = c(1.5, 2)))$lines, c("eps = 1.5 sd", "eps = 2 sd"))
  expect_identical(drawn(bds(noise, eps_pairs = 0.7))$lines, "pairs 0.7")
  expect_identical(drawn(bds(noise, eps_range = 0.25))$lines, "range 0.25")
  expect_identical(drawn(bds(noise, eps = 0.5))$lines, "eps = 0.5")
  grDevices::pdf(NULL)
  plot(results$one(), main = "residuals", ylim = c(-10, 10), lwd = 2)
  expect_identical(graphics::par("usr")[3:4], c(-10, 10) + c(-0.8, 0.8))
  grDevices::dev.off()
  for (level in list(0, 1, NA, "0.05", c(0.05, 0.1)))
    expect_error(drawn(results$one(), level = level), "level must be a single number between 0 and 1")
  expect_error(drawn(results$one(), kind = "dims"), "should be one of")
})

test_that("as.data.frame() is the stored long table", {
  fixture <- read.csv(test_path("fixtures", "frame.csv"), colClasses = "character", check.names = FALSE)
  names(fixture)[names(fixture) == "eps_sd"] <- "eps.sd" # the numbers are shared; R's name is dotted
  got <- as.data.frame(bds(sunactivity, m = 4, eps_sd = c(1, 1.5), permutations = 19, seed = 3))
  expect_identical(names(got), names(fixture))
  expect_identical(got$m, as.integer(fixture$m))
  expect_identical(got$eps.kind, fixture$eps.kind)
  for (name in setdiff(names(fixture), c("m", "eps.kind")))
    expect_identical(got[[name]], as.numeric(fixture[[name]]), label = name)
})

# The data frames of tidy() and glance() (tidyrows, glancerow); tidy()
# and glance() give them as tibbles when tibble is installed.
astidy <- function(got, want) {
  if (requireNamespace("tibble", quietly = TRUE)) {
    expect_s3_class(got, "tbl_df")
    got <- as.data.frame(got)
  }
  expect_identical(got, want)
}

test_that("tidy() gives broom's columns, eps.sd, perm.p.value and the permutations", {
  skip_if_not_installed("generics")
  for (r in list(results$permutations(), results$one(), results$sunspots())) {
    want <- tidyrows(r)
    expect_identical(class(want), "data.frame")
    expect_identical(names(want), c("m", "eps", "eps.sd", "statistic", "p.value", "parameter", "perm.p.value",
                                    "permutations", "method"))
    d <- as.data.frame(r)
    expect_identical(want[c("m", "eps", "eps.sd", "statistic", "p.value")], d[c("m", "eps", "eps.sd", "statistic", "p.value")])
    expect_identical(want$parameter, want$m)
    expect_identical(want$perm.p.value, if (r$permutations > 0) d$perm.p.value else rep(NA_real_, nrow(d)))
    expect_identical(unique(want$permutations), r$permutations)
    expect_identical(unique(want$method), r$method)
    astidy(generics::tidy(r), want)
  }
  expect_identical(results$permutations()$method, "BDS test, 199 permutations")
  expect_identical(results$one()$method, "BDS test")
})

test_that("glance() gives one row per test", {
  skip_if_not_installed("generics")
  r <- bds(c(NA, noise, NA, NA), m = 3, eps_pairs = c(0.2, 0.4), permutations = 9, seed = 4, missing = "trim")
  want <- glancerow(r)
  expect_identical(want, data.frame(data.name = "c(NA, noise, NA, NA)", transform = "none", n = 300L,
                                    points = 298L, m = 3L, radii = 2L, eps.kind = "pairs", permutations = 9L,
                                    seed = 4, trimmed.start = 1L, trimmed.end = 2L,
                                    method = "BDS test, 9 permutations"))
  astidy(generics::glance(r), want)
})

test_that("a picture says what it cannot draw", {
  cases <- list(
    list(r = bds(noise, m = 4, eps_sd = c(0.5, 1, 40)), kind = "eps", note = "W undefined, not drawn: eps = 40 sd"),
    list(r = bds(noise, m = 4, eps_sd = c(0.5, 1, 40)), kind = "m", note = "W undefined, not drawn: eps = 40 sd"),
    list(r = bds(rep(1, 100), m = 4), kind = "m", note = "W undefined everywhere: nothing to draw"),
    list(r = bds(noise, m = 3, eps = c(0.6, 0.6 + 1e-12)), kind = "m", note = "eps = 0.6 under eps = 0.6 (the same W)"),
    list(r = results$pairs(), kind = "m", note = ""))
  for (cs in cases)
    expect_identical(drawn(cs$r, kind = cs$kind)$note, cs$note)
})
