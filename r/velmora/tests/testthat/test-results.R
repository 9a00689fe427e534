# The shape of the results, the input forms, and what print shows.

test_that("matrices are radius by dimension, named, for every m", {
  for (m in c(2L, 4L, 16L)) {
    r <- bds(sunactivity, m = m, eps_sd = c(0.5, 1, 2))
    expect_s3_class(r, "velmora_bds")
    for (a in r[c("statistic", "p.value", "cm", "raw.stat", "std.err")]) {
      expect_identical(dim(a), c(3L, m - 1L))
      expect_identical(names(dimnames(a)), c("eps", "m"))
      expect_identical(colnames(a), as.character(2:m))
    }
    expect_identical(rownames(r$statistic), sprintf("%.6g", r$eps))
    expect_length(r$eps, 3L)
    expect_length(r$c1, 3L)
    expect_length(r$k, 3L)
    expect_identical(r$eps.sd, c(0.5, 1, 2))
    expect_null(r$perm.p.value)
    expect_identical(r$n, 309L)
    expect_identical(r$points, 309L - m + 1L)
    d <- as.data.frame(r)
    expect_identical(nrow(d), 3L * (m - 1L))
    expect_identical(names(d), c("eps", "eps.sd", "m", "statistic", "p.value", "c1", "cm", "k", "raw.stat",
                                 "std.err", "eps.kind", "eps.given"))
    expect_identical(d$statistic[d$eps == r$eps[2]], unname(r$statistic[2, ]))
  }
})

test_that("radii in the series' units leave eps.sd out", {
  r <- bds(sunactivity, m = 3, eps = c(20, 40))
  expect_identical(r$eps, c(20, 40))
  expect_null(r$eps.sd)
  expect_true(all(is.na(as.data.frame(r)$eps.sd)))
})

# name, series, m, argument, given values: seeded series with ties
choices <- list(
  list("radii on ties", ties(200, 8, 11), 4L, "eps", c(0, 1, 2.5)),
  list("multiples of sd on ties", ties(150, 6, 12), 3L, "eps_sd", c(0, 0.5, 1.5)),
  list("a multiple of sd", uniforms(180, 13), 5L, "eps_sd", 0.25),
  list("shares on ties", ties(200, 10, 14), 5L, "eps_pairs", c(2^-20, 0.0625, 0.3125, 0.5, 0.875)),
  list("shares on distinct values", uniforms(120, 15), 2L, "eps_pairs", c(0.25, 0.75)),
  list("fractions of the range on ties", ties(120, 7, 16), 3L, "eps_range", c(0.01, 0.25, 2)),
  list("fractions of the range", uniforms(300, 17), 2L, "eps_range", c(0.1, 0.3))
)
oracle <- list(
  eps = function(x, N, v) v,
  eps_sd = function(x, N, v) v * samplesd(x),
  eps_pairs = function(x, N, v) pairsradius(x, N, v),
  eps_range = function(x, N, v) v * (max(x) - min(x))
)

for (cs in choices) {
  test_that(sprintf("radius choice: %s", cs[[1]]), {
    x <- cs[[2]]
    m <- cs[[3]]
    arg <- cs[[4]]
    given <- cs[[5]]
    r <- do.call(bds, stats::setNames(list(x, m, given), c("x", "m", arg)))
    N <- length(x) - m + 1L
    expect_identical(r$eps, vapply(given, function(v) oracle[[arg]](x, N, v), 0))
    expect_identical(r$eps.kind, unname(c(eps = "eps", eps_sd = "sd", eps_pairs = "pairs", eps_range = "range")[arg]))
    expect_identical(r$eps.given, given)
    if (arg == "eps_sd") expect_identical(r$eps.sd, given) else expect_null(r$eps.sd)
    # the kind decides the radius alone: the same test as at that radius
    same <- bds(x, m, eps = r$eps)
    for (f in c("statistic", "p.value", "c1", "cm", "k", "raw.stat", "std.err"))
      expect_identical(r[[f]], same[[f]], label = f)
    d <- as.data.frame(r)
    expect_identical(d$eps.given, rep(given, each = m - 1L))
  })
}

test_that("the raw statistic over its standard error is W, wherever the core gives them", {
  r <- bds(uniforms(600, 21), m = 4, eps_sd = c(0.5, 1.5), permutations = 9)
  expect_identical(dimnames(r$raw.stat), dimnames(r$statistic))
  expect_identical(dimnames(r$std.err), dimnames(r$statistic))
  given <- !is.na(r$raw.stat)
  expect_identical((r$raw.stat / r$std.err)[given], r$statistic[given])
  expect_identical(is.na(r$std.err), !given)
  d <- as.data.frame(r)
  expect_identical(d$raw.stat, as.vector(t(r$raw.stat)))
  expect_identical(d$std.err, as.vector(t(r$std.err)))
})

# The table of decimal shares the C++ and Python tests read as well: the
# table's radii, the oracle's, and C(1) reaching each share there.
pairshares <- read.csv(test_path("fixtures", "pairshares.csv"), colClasses = "character")
numbers <- function(text) as.numeric(strsplit(text, " ", fixed = TRUE)[[1L]])
for (i in seq_len(nrow(pairshares))) {
  row <- pairshares[i, ]
  test_that(sprintf("decimal shares of pairs: %s", row$series), {
    x <- numbers(row$x)
    m <- as.integer(row$m)
    shares <- numbers(row$shares)
    eps <- numbers(row$eps)
    N <- length(x) - m + 1L
    expect_identical(vapply(shares, function(p) pairsradius(x, N, p), 0), eps)
    r <- bds(x, m, eps_pairs = shares)
    expect_identical(r$eps, eps)
    expect_true(all(r$c1 >= shares))
  })
}

test_that("print shows given values as the program does", {
  r <- bds(sunactivity, m = 2, eps_sd = c(0.125, 0.001, 1e-5, 123456))
  rows <- capture.output(print(r))[-(1:3)]
  rows <- rows[grepl("^ +[0-9]", rows)]
  expect_identical(vapply(strsplit(trimws(rows), " +"), `[`, "", 2L), c("0.125", "0.001", "1e-05", "1.235e+05"))
  out <- capture.output(print(bds(sunactivity, m = 2, eps_range = 0.25)))
  expect_identical(out[3], "         eps  eps/range    m           W     p-value")
  expect_identical(substr(out[4], 1, 23), "       47.55       0.25")
})

test_that("row labels tell close radii apart", {
  r <- bds(sunactivity, m = 2, eps = c(1.0000001, 1.0000004, 20))
  expect_identical(rownames(r$statistic), c("1.0000001", "1.0000004", "20"))
  expect_identical(names(r$c1), rownames(r$statistic))
  rows <- capture.output(print(r))[-(1:3)]
  expect_identical(trimws(substr(rows[nzchar(rows)][1:3], 1, 12)), c("1.0000001", "1.0000004", "20"))
})

# n, permutations, short: N = n - 4 points at m = 5
shorts <- list(c(100, 0, 1), c(503, 0, 1), c(504, 0, 0), c(100, 9, 0))
for (cs in shorts) {
  test_that(sprintf("short series: n = %d, %d permutations", cs[1], cs[2]), {
    r <- expect_silent(bds(uniforms(cs[1], 31), permutations = cs[2]))
    out <- capture.output(print(r))
    expect_identical(r$short.series, cs[3] == 1)
    if (cs[3] == 1) {
      expect_identical(out[length(out)], r$note)
      expect_match(r$note, "^Fewer than 500 points: .*\\(permutations = 999\\) keep theirs\\.$")
      expect_identical(tail(capture.output(print(summary(r))), 1L), r$note)
    } else {
      expect_null(r$note)
      expect_false(any(grepl("Fewer than", out)))
    }
  })
}

test_that("permutation p-values have the shape of the statistics and step by 1 / (B + 1)", {
  r <- bds(sunactivity, m = 3, eps_sd = c(0.5, 1), permutations = 19, seed = 3)
  expect_identical(dim(r$perm.p.value), c(2L, 2L))
  expect_identical(dimnames(r$perm.p.value), dimnames(r$statistic))
  hits <- r$perm.p.value * 20
  expect_true(all(hits >= 1 & hits <= 20 & abs(hits - round(hits)) < 1e-12))
  expect_identical(bds(sunactivity, m = 3, eps_sd = c(0.5, 1), permutations = 19, seed = 3), r)
  expect_false(identical(bds(uniforms(60), m = 3, permutations = 19, seed = 4)$perm.p.value,
                         bds(uniforms(60), m = 3, permutations = 19, seed = 5)$perm.p.value))
})

test_that("a ts, a one-column matrix, integers and doubles give the same numbers", {
  v <- as.vector(sunactivity)
  want <- bds(v)$statistic
  expect_identical(bds(sunactivity)$statistic, want)
  expect_identical(bds(matrix(v, ncol = 1))$statistic, want)
  expect_identical(bds(ts(matrix(v, ncol = 1), start = 1700))$statistic, want)
  ints <- c(3L, 1L, 4L, 1L, 5L, 9L, 2L, 6L, 5L, 3L, 5L, 8L, 9L, 7L, 9L, 3L, 2L, 3L, 8L, 4L)
  expect_identical(bds(ints, m = 3, eps = 2)$statistic, bds(as.double(ints), m = 3, eps = 2)$statistic)
})

test_that("every dimension is measured on the same N = n - m + 1 points", {
  # W(2) at m = 5 uses the first n - 4 points, as m = 2 does on the series
  # without its last three values
  v <- as.vector(sunactivity)
  n <- length(v)
  at5 <- bds(v, m = 5, eps = 40)
  at2 <- bds(v[seq_len(n - 3)], m = 2, eps = 40)
  expect_identical(at5$points, at2$points)
  expect_identical(unname(at5$statistic[, "2"]), unname(at2$statistic[, "2"]))
  expect_identical(unname(at5$c1), unname(at2$c1))
})

test_that("print shows the program's table", {
  expect_identical(capture.output(print(bds(sunactivity))), c(
    "BDS test of sunactivity: n = 309, M = 5, N = 305 points",
    "",
    "         eps  eps/sd    m           W     p-value",
    "     60.6789     1.5    2     24.0776  4.288e-128",
    "                        3     22.8190  2.968e-115",
    "                        4     22.4410  1.566e-111",
    "                        5     22.5132  3.082e-112",
    paste("Fewer than 500 points: asymptotic p-values reject too often at this size;",
          "permutation p-values (permutations = 999) keep theirs.")))
  out <- capture.output(print(bds(sunactivity, m = 3, eps = c(20, 40), permutations = 9)))
  expect_identical(out[1], "BDS test of sunactivity: n = 309, M = 3, N = 307 points, 9 permutations")
  expect_identical(out[3], "         eps    m           W     p-value      perm p")
  expect_identical(out[4], "          20    2     42.9357           0         0.1")
  expect_identical(out[6], "")
  expect_identical(out[7], "          40    2     29.6583  2.651e-193         0.1")
  expect_length(out, 8L)
})

test_that("summary shows C(1), K and C(m) for each radius", {
  r <- bds(sunactivity, m = 3, eps_sd = c(1, 2))
  s <- summary(r)
  expect_s3_class(s, "summary.velmora_bds")
  out <- capture.output(print(s))
  expect_length(grep("^eps = .*: C\\(1\\) = .*, K = ", out), 2L)
  expect_true(any(grepl("same N = n - M \\+ 1 points", out)))
  expect_identical(s$table, as.data.frame(r))
})
