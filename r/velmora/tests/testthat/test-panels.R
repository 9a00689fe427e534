# bds() of a panel: each column bit for bit as it is tested alone, at any
# thread count, named; one table, long frames with a series column.

columns <- list(a = qnorm(uniforms(2000, 41)), b = uniforms(2000, 42), c = ties(2000, 9, 43))
M <- do.call(cbind, columns)
at <- function(j) sprintf('X[, "%s"]', names(columns)[j])
panels <- list(
  # name, panel, its columns' labels, its series' names
  list("matrix", M, at, names(columns)),
  list("matrix without names", unname(M), function(j) sprintf("X[, %d]", j), c("V1", "V2", "V3")),
  list("data.frame", as.data.frame(M), function(j) sprintf("X$%s", names(columns)[j]), names(columns)),
  list("mts", ts(M, start = 1900, frequency = 4), at, names(columns))
)
if (requireNamespace("zoo", quietly = TRUE))
  panels <- c(panels, list(list("zoo", zoo::zoo(M, as.Date("2000-01-01") + 0:1999), at, names(columns))))
if (requireNamespace("xts", quietly = TRUE))
  panels <- c(panels, list(list("xts", xts::xts(M, as.Date("2000-01-01") + 0:1999), at, names(columns))))

withthreads <- function(k, expr) {
  old <- Sys.getenv("VELMORA_THREADS", unset = NA)
  Sys.setenv(VELMORA_THREADS = k)
  on.exit(if (is.na(old)) Sys.unsetenv("VELMORA_THREADS") else Sys.setenv(VELMORA_THREADS = old))
  expr
}
alone <- lapply(columns, function(v) withthreads(1, bds(v, m = 4, eps_sd = c(1, 1.5), permutations = 19, seed = 6)))
renamed <- function(r) r[setdiff(names(r), c("data.name", "series"))]

for (cs in panels) {
  test_that(sprintf("a panel is its columns tested alone: %s", cs[[1]]), {
    for (k in c(1, 3, 8)) {
      X <- cs[[2]]
      got <- withthreads(k, bds(X, m = 4, eps_sd = c(1, 1.5), permutations = 19, seed = 6))
      expect_s3_class(got, "velmora_bds_panel")
      expect_identical(names(got), cs[[4]])
      for (j in 1:3) {
        expect_identical(renamed(got[[j]]), renamed(alone[[j]]))
        expect_identical(got[[j]]$series, cs[[4]][j])
      }
    }
    expect_identical(vapply(unclass(got), `[[`, "", "data.name"), stats::setNames(cs[[3]](1:3), cs[[4]]))
  })
}

test_that("one column or one row is one series, as before", {
  v <- columns$a[1:300]
  want <- renamed(bds(v, m = 3))
  expect_identical(renamed(bds(matrix(v, ncol = 1), m = 3)), want)
  expect_identical(renamed(bds(matrix(v, nrow = 1), m = 3)), want)
  expect_identical(bds(matrix(v, ncol = 1), m = 3)$data.name, "matrix(v, ncol = 1)")
  skip_if_not_installed("zoo")
  z <- zoo::zoo(cbind(v, v))
  expect_identical(renamed(bds(z[, 1], m = 3)), want)
  expect_identical(bds(z[, 1], m = 3)$data.name, "z[, 1]")
})

test_that("columns without names of their own are named by position", {
  d <- data.frame(1:10, 11:20, 21:30, check.names = FALSE)
  names(d) <- c("a b", "x", "x")
  got <- bds(d, m = 2)
  expect_identical(names(got), c("a b", "V2", "V3"))
  expect_identical(unname(vapply(unclass(got), `[[`, "", "data.name")), c('d[["a b"]]', "d[[2]]", "d[[3]]"))
})

test_that("the panel's table, frames and subsets carry the series", {
  p <- bds(M[1:600, ], m = 3, permutations = 9)
  out <- capture.output(print(p))
  expect_identical(out[1], "BDS tests of 3 series of M[1:600, ]: M = 3, 9 permutations")
  expect_identical(out[3], "series        n         eps  eps/sd    m           W     p-value      perm p")
  expect_identical(out[4], paste0("a           600", capture.output(print(p$a))[4]))
  expect_identical(out[6:7], c("", paste0("b           600", capture.output(print(p$b))[4])))
  d <- as.data.frame(p)
  expect_identical(names(d), c("series", names(as.data.frame(p$a))))
  expect_identical(d$series, rep(c("a", "b", "c"), each = 2))
  expect_identical(d[d$series == "b", -1], as.data.frame(p$b), ignore_attr = "row.names")
  expect_identical(rbind(as.data.frame(p)[5:6, -1]), `row.names<-`(as.data.frame(p$c), 5:6))
  skip_if_not_installed("generics")
  t <- as.data.frame(generics::tidy(p))
  expect_identical(t, cbind(series = rep(c("a", "b", "c"), each = 2), do.call(rbind, lapply(unclass(p), tidyrows)),
                            row.names = NULL))
  g <- as.data.frame(generics::glance(p))
  expect_identical(g$series, c("a", "b", "c"))
  expect_identical(g$data.name, c('M[1:600, ][, "a"]', 'M[1:600, ][, "b"]', 'M[1:600, ][, "c"]'))
  expect_s3_class(p[2:3], "velmora_bds_panel")
  expect_identical(names(p[2:3]), c("b", "c"))
  expect_error(plot(p), 'plot one series of the panel at a time: plot(r[["a"]])', fixed = TRUE)
})

# name, panel, the message
refused <- list(
  list("a column that is not numbers", data.frame(x = 1:10, when = as.Date("2000-01-01") + 0:9),
       "d$when must be a numeric vector or a ts, not Date"),
  list("a column with a missing value inside", data.frame(x = 1:10, y = c(1:4, NA, 6:10)),
       "d$y[5] is NA; the test needs finite values (1 of 10 are not)"),
  list("no columns", data.frame(row.names = 1:10), "d has no columns to test"),
  list("a column too short", data.frame(x = 1:4, y = 5:8), "d$x has 4 values; m = 5 needs at least 7")
)
for (cs in refused) {
  test_that(sprintf("a panel refused: %s", cs[[1]]), {
    d <- cs[[2]]
    e <- tryCatch(bds(d), error = identity)
    expect_true(startsWith(conditionMessage(e), cs[[3]]), label = conditionMessage(e))
    expect_identical(conditionCall(e), quote(bds(d)))
  })
}

test_that("a panel's arguments are refused under the user's call", {
  X <- M[1:50, ]
  for (call in list(quote(bds(X, m = NA)), quote(bds(X, eps.sd = 1)), quote(bds(X, eps = 1, eps_sd = 1)))) {
    e <- tryCatch(eval(call), error = identity)
    expect_identical(conditionCall(e), call)
  }
  expect_error(bds(X, m = NA), "m must be a single number, not NA", fixed = TRUE)
})
