# A series whose work arrays cannot be allocated, or the arrays that choose
# its radius by share of pairs, is an R error, and the session goes on: later calls, of the failed length or of the one before,
# give the same numbers as before.  Run in a child R with its address space
# limited, so that the failure is certain and harms nothing else.

test_that("out of memory is an R error, and later calls are sound", {
  skip_on_cran()
  skip_if_not(Sys.info()[["sysname"]] == "Linux")
  script <- tempfile(fileext = ".R")
  on.exit(unlink(script))
  writeLines(c(
    sprintf("library(velmora, lib.loc = %s)", deparse(dirname(system.file(package = "velmora")))),
    "small <- sin(1:500 * 1.7)",
    "before <- bds(small)$statistic",
    "big <- sin(1:30000000 * 1.3)",
    "for (i in 1:3) {",
    "  msg <- tryCatch({ if (i < 3) bds(big) else bds(big, m = 2, eps_pairs = 0.5); 'no error' },",
    "                  error = conditionMessage)",
    "  cat(msg, '\\n')",
    "  stopifnot(identical(bds(small)$statistic, before))",
    "}",
    "bds(small[1:400])",
    "stopifnot(identical(bds(small)$statistic, before))",
    "cat('sound\\n')"), script)
  rscript <- file.path(R.home("bin"), "Rscript")
  out <- system2("sh", c("-c", shQuote(sprintf("ulimit -v 1500000 && %s --vanilla %s", shQuote(rscript), shQuote(script)))),
                 stdout = TRUE, stderr = TRUE)
  expect_identical(attr(out, "status"), NULL)
  # the core's message: what the run makes, and on threads what they take
  expect_identical(grep("not enough memory for the test of 30000000 values: its arrays take about 1260 MB",
                        out, fixed = TRUE), 1:3)
  if (parallel::detectCores() > 1 && Sys.getenv("VELMORA_THREADS") %in% c("", "0"))
    expect_identical(grep("threads about 68 MB of address space; one thread needs far less (VELMORA_THREADS=1)",
                          out, fixed = TRUE), 1:3)
  expect_identical(out[length(out)], "sound")
})
