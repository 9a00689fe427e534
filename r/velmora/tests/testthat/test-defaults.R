# What bds()'s signature shows of the core's is the core's: its defaults
# and the names of its radius arguments.

test_that("the signature shows the core's defaults and names", {
  facts <- corefacts()
  f <- formals(bds)
  expect_identical(f$m, facts$defaultmaxdim)
  expect_identical(f$eps_sd, facts$defaultsd)
  expect_identical(f$seed, facts$defaultseed)
  expect_identical(facts$defaultkind, "sd")
  expect_identical(names(f)[startsWith(names(f), "eps")], facts$radiusnames)
})

test_that("without a radius, the default is the core's", {
  r <- bds(sunactivity, m = 2)
  expect_identical(r$eps.kind, corefacts()$defaultkind)
  expect_identical(r$eps.given, corefacts()$defaultsd)
})
