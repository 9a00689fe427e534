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

test_that("VELMORA_KERNELS names a set in any case; a name of no set warns once and leaves the best", {
  skip_on_cran()
  rscript <- file.path(R.home("bin"), "Rscript")
  lib <- dirname(system.file(package = "velmora"))
  code <- sprintf(paste("library(velmora, lib.loc = %s); k <- kernelsets();",
                        "w <- 0; for (i in 1:2) withCallingHandlers(bds(sunactivity),",
                        "warning = function(c) { w <<- w + 1; cat(conditionMessage(c), '\\n'); invokeRestart('muffleWarning') });",
                        "cat(k$inuse, paste(k$runs, collapse = ','), w, '\\n')"), deparse(lib))
  cases <- list(list(value = " Portable ", inuse = "portable", warned = 0),
                list(value = "bogus", inuse = NULL, warned = 1))
  for (cs in cases) {
    out <- system2(rscript, c("--vanilla", "-e", shQuote(code)), stdout = TRUE, stderr = TRUE,
                   env = sprintf("VELMORA_KERNELS=%s", shQuote(cs$value)))
    last <- strsplit(trimws(out[length(out)]), " ")[[1L]]
    runs <- strsplit(last[2L], ",")[[1L]]
    expect_identical(last[1L], if (is.null(cs$inuse)) runs[length(runs)] else cs$inuse, label = cs$value)
    expect_identical(last[3L], as.character(cs$warned), label = cs$value)
    if (cs$warned)
      expect_match(out[1L], "VELMORA_KERNELS=bogus names no kernel set (portable", fixed = TRUE)
  }
})
