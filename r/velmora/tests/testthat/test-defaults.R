# What bds()'s signature shows of the core's is the core's: its defaults
# and the names of its radius arguments.  Every other method takes them
# through ... to bds.default.

test_that("the signature shows the core's defaults and names", {
  facts <- corefacts()
  expect_identical(names(formals(bds)), c("x", "..."))
  f <- formals(bds.default)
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

# The help page and the description state the core's numbers.
test_that("the help page and the description show the core's limits", {
  facts <- corefacts()
  page <- capture.output(tools::Rd2txt(tools::Rd_db("velmora")[["bds.Rd"]]))
  page <- gsub("\\s+", " ", paste(page, collapse = " "))
  shown <- c(sprintf("from %d to %d", facts$mindim, facts$maxdim),
             sprintf("%s when no radius argument is given", format(facts$defaultsd)),
             sprintf("from 0 (none) to %.0f", facts$maxpermutations),
             sprintf("may not pass %.0f", facts$maxcalls),
             sprintf("from 0 to %.0f", facts$maxseed),
             sprintf("about %d bytes per point", facts$bytesperpoint),
             sprintf("Below %d points", facts$shortpoints))
  for (s in shown)
    expect_true(grepl(s, page, fixed = TRUE), info = s)
  description <- gsub("\\s+", " ", utils::packageDescription("velmora")$Description)
  expect_true(grepl(sprintf("about %d bytes per point", facts$bytesperpoint), description, fixed = TRUE))
})
