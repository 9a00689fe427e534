# bds() of many series at once: each column of a matrix, data.frame, mts
# or zoo/xts tested as bds.default tests it alone, bit for bit, in one run
# of the core that spreads the series over the threads, and the tests
# gathered into one result of class velmora_bds_panel.

# The columns of x as plain vectors, with their labels (the expression
# that gives each one) and their series' names.  A column without a name
# of its own (none, empty or repeated) is labelled by its position and
# named as as.data.frame names it (V1, V2, ...).
columnsof <- function(x, name, call) {
  frame <- is.data.frame(x)
  if (frame) {
    cols <- as.list(x)
    given <- names(x)
  } else {
    x <- unclass(x)
    cols <- lapply(seq_len(ncol(x)), function(j) x[, j])
    given <- colnames(x)
  }
  k <- length(cols)
  if (k == 0L)
    stop(simpleError(sprintf("%s has no columns to test", name), call))
  if (is.null(given)) given <- rep("", k)
  own <- nzchar(given) & !duplicated(given) & !duplicated(given, fromLast = TRUE)
  series <- make.unique(ifelse(own, given, paste0("V", seq_len(k))))
  labels <- if (frame)
    ifelse(own & make.names(given) == given, sprintf("%s$%s", name, given),
           ifelse(own, sprintf("%s[[\"%s\"]]", name, given), sprintf("%s[[%d]]", name, seq_len(k))))
  else
    ifelse(own, sprintf("%s[, \"%s\"]", name, given), sprintf("%s[, %d]", name, seq_len(k)))
  list(cols = cols, labels = labels, series = series)
}

# The panel's tests, under the user's call.
panel <- function(x, name, call, ..., transform = "none") {
  call[[1L]] <- quote(bds)
  p <- columnsof(x, name, call)
  tests <- tryCatch({
    cols <- lapply(seq_along(p$cols), function(j) checkseries(p$cols[[j]], p$labels[j], p$labels[j]))
    bds.default(columns(cols, p$labels, p$series, transform, call), ...)
  }, error = function(e) {
    e$call <- call # every refusal under the user's call, as for one series of a fit
    stop(e)
  })
  structure(stats::setNames(tests, p$series), class = "velmora_bds_panel", data.name = name)
}

# One series, as bds.default tests it, named as given.
alone <- function(r, name) {
  r$data.name <- r$series <- name
  r
}

# One series when the matrix has one column or one row, as before.
bds.matrix <- function(x, ...) {
  if (length(dim(x)) != 2L || nrow(x) <= 1L || ncol(x) <= 1L)
    return(alone(NextMethod(), exprof(substitute(x))))
  panel(x, exprof(substitute(x)), sys.call(), ...)
}

bds.data.frame <- function(x, ...) panel(x, exprof(substitute(x)), sys.call(), ...)

bds.mts <- function(x, ...) panel(x, exprof(substitute(x)), sys.call(), ...)

# zoo and xts (which extends zoo): one series with one column, as before.
bds.zoo <- function(x, ...) {
  if (length(dim(x)) != 2L || ncol(x) <= 1L)
    return(alone(NextMethod(), exprof(substitute(x))))
  panel(x, exprof(substitute(x)), sys.call(), ...)
}

# A panel subset stays a panel.
`[.velmora_bds_panel` <- function(x, i) {
  structure(unclass(x)[i], class = "velmora_bds_panel", data.name = attr(x, "data.name"))
}

# One table: the series and its n on the first row of each, then the
# rows of the series' own table.
print.velmora_bds_panel <- function(x, ...) {
  tests <- unclass(x)
  k <- length(tests)
  first <- tests[[1L]]
  cat(sprintf("BDS tests of %d series of %s: M = %d%s\n\n", k, attr(x, "data.name"), first$m,
              if (first$permutations > 0) sprintf(", %d permutations", first$permutations) else ""))
  width <- max(6L, nchar(names(x)))
  for (j in seq_len(k)) {
    t <- tablelines(tests[[j]])
    opening <- seq_along(t$rows) == 1L
    lead <- ifelse(opening, sprintf("%-*s  %7d", width, names(x)[j], tests[[j]]$n), strrep(" ", width + 9L))
    if (j == 1L)
      cat(sprintf("%-*s  %7s", width, "series", "n"), t$top, "\n", sep = "")
    gap <- ifelse(t$first & (j > 1L | !opening), "\n", "")
    cat(paste0(gap, lead, t$rows), sep = "\n")
  }
  trims <- vapply(tests, trimmednote, "")
  if (any(nzchar(trims)))
    cat("", sprintf("%s: %s", names(x), trims)[nzchar(trims)], sep = "\n")
  notes <- unique(unlist(lapply(tests, `[[`, "note")))
  if (length(notes))
    cat(notes, sep = "\n")
  invisible(x)
}

# A panel's rows, one long frame: the series' name, then each test's
# rows (rows: rowsof, tidyrows or glancerow).
bypanel <- function(x, rows) {
  d <- do.call(rbind, lapply(seq_along(x), function(j) cbind(series = names(x)[j], rows(unclass(x)[[j]]))))
  row.names(d) <- NULL
  d
}

as.data.frame.velmora_bds_panel <- function(x, row.names = NULL, optional = FALSE, ...) {
  d <- bypanel(x, rowsof)
  if (!is.null(row.names))
    row.names(d) <- row.names
  d
}

plot.velmora_bds_panel <- function(x, ...) {
  stop(sprintf("plot one series of the panel at a time: plot(r[[\"%s\"]])", names(x)[1L]), call. = FALSE)
}
