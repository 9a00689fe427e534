# The command-line program's csv for a table of seeded series, stored by
# r/fixtures.py as hexadecimal floats: W, the p-values and the radii must
# be the same doubles.  The sunspot case runs the bundled data set against
# the program reading examples/sunspots.csv.

fixture <- function(name) read.csv(test_path("fixtures", name), colClasses = "character")
cases <- fixture("cases.csv")
values <- fixture("series.csv")
results <- fixture("results.csv")
radii <- function(text) as.numeric(strsplit(text, ",", fixed = TRUE)[[1L]])

for (i in seq_len(nrow(cases))) {
  cs <- cases[i, ]
  test_that(sprintf("case %s (%s, m = %s): the program's numbers", cs$case, cs$kind, cs$m), {
    x <- as.numeric(values$x[values$case == cs$case])
    if (cs$kind == "integer")
      x <- as.integer(x)
    if (cs$kind == "sunspots")
      x <- sunactivity
    args <- list(x, m = as.integer(cs$m), permutations = as.integer(cs$permutations),
                 seed = as.numeric(cs$seed))
    if (nzchar(cs$eps)) args$eps <- radii(cs$eps) else args$eps_sd <- radii(cs$eps_sd)
    got <- as.data.frame(do.call(bds, args))
    want <- results[results$case == cs$case, ]
    expect_identical(got$m, as.integer(want$m))
    expect_identical(got$eps, as.numeric(want$eps))
    expect_identical(got$statistic, as.numeric(want$stat))
    expect_identical(got$p.value, as.numeric(want$p_value))
    if (cs$permutations != "0")
      expect_identical(got$perm.p.value, as.numeric(want$perm_p_value))
  })
}
