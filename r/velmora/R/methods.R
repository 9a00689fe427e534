# print, summary and as.data.frame for the results of bds().

rowsof <- function(x) {
  D <- x$m - 1L
  R <- length(x$eps)
  flat <- function(a) as.vector(t(a))
  d <- data.frame(
    eps = rep(x$eps, each = D),
    eps.sd = rep(if (is.null(x$eps.sd)) NA_real_ else x$eps.sd, each = D),
    m = rep(2:x$m, times = R),
    statistic = flat(x$statistic),
    p.value = flat(x$p.value)
  )
  if (!is.null(x$perm.p.value))
    d$perm.p.value <- flat(x$perm.p.value)
  d$c1 <- rep(unname(x$c1), each = D)
  d$cm <- flat(x$cm)
  d$k <- rep(unname(x$k), each = D)
  d$raw.stat <- flat(x$raw.stat)
  d$std.err <- flat(x$std.err)
  d$eps.kind <- rep(x$eps.kind, R * D)
  d$eps.given <- rep(x$eps.given, each = D)
  d
}

# The printed table's layout, the core's: each column's heading, least
# width and format (eps, the given value, m, W, p-value, perm p), the gap
# between columns, and the given value's heading by kind ("" for none).
tablelayout <- function() {
  f <- corefacts()
  list(heading = f$tableheadings, width = f$tablewidths, format = f$tableformats, gap = f$tablegap,
       given = f$givenheadings)
}

# How many missing values missing = "trim" dropped, "" when none.
trimmednote <- function(x) {
  if (is.null(x$trimmed) || !sum(x$trimmed)) ""
  else sprintf("missing values dropped: %d at the start, %d at the end", x$trimmed[["start"]], x$trimmed[["end"]])
}

heading <- function(x) {
  cat(sprintf("BDS test of %s: n = %d%s, M = %d, N = %d points%s\n\n", x$data.name, x$n,
              if (nzchar(trimmednote(x))) sprintf(" (%s)", trimmednote(x)) else "", x$m,
              x$points, if (x$permutations > 0) sprintf(", %d permutations", x$permutations) else ""))
}

# The printed table: its header, its rows (one per radius and m), and
# which rows open a radius.  The radii are labelled as radiuslabels() has
# them.
tablelines <- function(x) {
  d <- rowsof(x)
  l <- tablelayout()
  cell <- function(c, v) sprintf("%*s", l$width[c], v)
  value <- function(c, v) cell(c, sprintf(l$format[c], v))
  giventop <- l$given[[x$eps.kind]]
  perm <- !is.null(x$perm.p.value)
  first <- d$m == 2L
  line <- cell(1L, ifelse(first, rep(radiuslabels(x$eps), each = x$m - 1L), ""))
  if (nzchar(giventop)) {
    cells <- ifelse(first, sprintf(l$format[2L], d$eps.given), "")
    width <- max(l$width[2L], nchar(giventop), nchar(cells))
    line <- paste0(line, l$gap, sprintf("%*s", width, cells))
  }
  line <- paste0(line, l$gap, value(3L, d$m), l$gap, value(4L, d$statistic), l$gap, value(5L, d$p.value))
  if (perm)
    line <- paste0(line, l$gap, value(6L, d$perm.p.value))
  top <- paste0(cell(1L, l$heading[1L]), if (nzchar(giventop)) paste0(l$gap, sprintf("%*s", width, giventop)),
                l$gap, cell(3L, l$heading[3L]), l$gap, cell(4L, l$heading[4L]), l$gap, cell(5L, l$heading[5L]),
                if (perm) paste0(l$gap, cell(6L, l$heading[6L])))
  list(top = top, rows = line, first = first)
}

print.velmora_bds <- function(x, ...) {
  heading(x)
  t <- tablelines(x)
  gap <- ifelse(t$first & seq_along(t$first) > 1L, "\n", "")
  cat(t$top, paste0(gap, t$rows), sep = "\n")
  if (!is.null(x$note))
    cat(x$note, "\n", sep = "")
  invisible(x)
}

as.data.frame.velmora_bds <- function(x, row.names = NULL, optional = FALSE, ...) {
  d <- rowsof(x)
  if (!is.null(row.names))
    row.names(d) <- row.names
  d
}

summary.velmora_bds <- function(object, ...) {
  structure(list(test = object, table = rowsof(object)), class = "summary.velmora_bds")
}

print.summary.velmora_bds <- function(x, digits = max(3L, getOption("digits") - 3L), ...) {
  t <- x$test
  heading(t)
  cat("Every dimension is measured on the same N = n - M + 1 points.\n")
  if (t$permutations > 0)
    cat(sprintf("Permutation p-values from %d reorderings, seed %.0f.\n", t$permutations, t$seed))
  for (e in seq_along(t$eps)) {
    rows <- x$table[(e - 1L) * (t$m - 1L) + seq_len(t$m - 1L), ]
    how <- switch(t$eps.kind, sd = " (%s sd)", pairs = " (a share %s of the pairs)", range = " (%s of the range)")
    how <- if (is.null(how)) "" else sprintf(how, format(t$eps.given[e]))
    cat(sprintf("\neps = %s%s: C(1) = %s, K = %s\n", format(t$eps[e], digits = digits), how,
                format(t$c1[e], digits = digits), format(t$k[e], digits = digits)))
    show <- data.frame(m = rows$m, "C(m)" = rows$cm, "C(1)^m" = t$c1[e]^rows$m, W = rows$statistic,
                       "p-value" = rows$p.value, check.names = FALSE)
    if (!is.null(rows$perm.p.value))
      show[["perm p"]] <- rows$perm.p.value
    print(show, digits = digits, row.names = FALSE)
  }
  if (!is.null(t$note))
    cat("\n", t$note, "\n", sep = "")
  invisible(x)
}
