# plot() for the results of bds(): W against m (one line per radius) or
# against the radius (one line per m), in base graphics, with the band
# of |W| below the normal quantile and the points that reject ringed (by
# the p-value the legend names), and under the title what is not drawn.

# How each kind of radius is named in the data, in the legend (plotmath:
# the Greek epsilon on every device) and on the radius axis.
linelabel <- function(kind, g) {
  g <- format(g, digits = 4L)
  switch(kind, eps = paste("eps =", g), sd = paste("eps =", g, "sd"), pairs = paste("pairs", g),
         range = paste("range", g))
}
legendlabels <- function(x, kind, lines) {
  if (kind == "eps" || !x$eps.kind %in% c("eps", "sd"))
    return(lines)
  g <- format(x$eps.given, digits = 4L)
  as.expression(lapply(g, function(v)
    if (x$eps.kind == "sd") bquote(epsilon == .(v) ~ "sd") else bquote(epsilon == .(v))))
}
radiusaxis <- c(eps = "radius (series' units)", sd = "radius (standard deviations)",
                pairs = "radius (share of pairs within it)", range = "radius (fraction of the range)")

# The data drawn: x, one column of y per line, the lines' labels, the band
# and which points are marked (p-value, the permutation one where there is
# one, below level).
plotdata <- function(x, kind, level) {
  p <- if (is.null(x$perm.p.value)) x$p.value else x$perm.p.value
  z <- stats::qnorm(level / 2, lower.tail = FALSE) # 1 - level / 2 is 1 below a level of about 1e-16
  if (kind == "m")
    list(x = 2:x$m, y = t(x$statistic), marked = t(p < level) & !is.na(t(p)), band = c(-z, z),
         lines = vapply(x$eps.given, function(g) linelabel(x$eps.kind, g), ""))
  else
    list(x = x$eps.given, y = x$statistic, marked = p < level & !is.na(p), band = c(-z, z),
         lines = sprintf("m = %d", 2:x$m))
}

# What the picture cannot draw, said under its title: the lines whose W is
# NaN throughout, the points (m, or radii) where a drawn line has none, and
# the lines that lie under an earlier one with the same W.
notdrawn <- function(d, at) {
  empty <- apply(is.na(d$y), 2L, all)
  if (all(empty))
    return("W undefined everywhere: nothing to draw")
  gaps <- at[apply(is.na(d$y[, !empty, drop = FALSE]), 1L, any)]
  missing <- c(d$lines[empty], gaps)
  notes <- if (length(missing)) paste("W undefined, not drawn:", paste(missing, collapse = ", "))
  k <- ncol(d$y)
  for (j in seq_len(k)[-1L]) {
    same <- which(vapply(seq_len(j - 1L), function(i) !empty[j] && identical(d$y[, i], d$y[, j]), NA))
    if (length(same))
      notes <- c(notes, sprintf("%s under %s (the same W)", d$lines[j], d$lines[same[1L]]))
  }
  paste(notes, collapse = "; ")
}

# A range of W with room at the top for a legend of this many rows, so
# that it covers no point.
headroom <- function(r, rows) {
  share <- min(0.6, 0.045 * (rows + 1L))
  c(r[1L], r[2L] + diff(r) * share / (1 - share))
}

plot.velmora_bds <- function(x, kind = c("m", "eps"), level = 0.05, ...) {
  kind <- match.arg(kind)
  if (!is.numeric(level) || length(level) != 1L || is.na(level) || level <= 0 || level >= 1)
    stop("level must be a single number between 0 and 1", call. = FALSE)
  d <- plotdata(x, kind, level)
  k <- ncol(d$y)
  args <- utils::modifyList(list(
    x = d$x, y = d$y, type = "b", pch = 20, lty = 1, col = grDevices::hcl.colors(max(k, 2L), "Dark 3")[seq_len(k)],
    xlab = if (kind == "m") "embedding dimension m" else radiusaxis[[x$eps.kind]], ylab = "BDS statistic W",
    main = sprintf("BDS test: n = %d, N = %d points", x$n, x$points),
    ylim = headroom(range(c(d$y, d$band), finite = TRUE), k + 2L), xaxt = if (kind == "m") "n" else "s"), list(...))
  do.call(graphics::matplot, utils::modifyList(args, list(type = "n")))
  if (kind == "m" && identical(args$xaxt, "n"))
    graphics::axis(1, at = d$x)
  usr <- graphics::par("usr")
  graphics::rect(usr[1L], d$band[1L], usr[2L], d$band[2L], col = "grey88", border = NA)
  graphics::abline(h = 0, col = "grey60")
  graphics::box()
  do.call(graphics::matplot, utils::modifyList(args, list(add = TRUE)))
  graphics::points(d$x[row(d$y)[d$marked]], d$y[d$marked], pch = 1, cex = 1.6)
  d$note <- notdrawn(d, if (kind == "m") sprintf("m = %d", d$x) else vapply(d$x, function(g) linelabel(x$eps.kind, g), ""))
  if (nzchar(d$note))
    graphics::mtext(d$note, side = 3L, line = 0.25, cex = 0.8)
  which <- if (is.null(x$perm.p.value)) "p-value" else "permutation p-value"
  graphics::legend("topright", bg = "white", cex = 0.85,
                   legend = c(legendlabels(x, kind, d$lines), sprintf("ringed: %s < %g", which, level),
                              sprintf("|W| < %.3g: not significant at %g", d$band[2L], level)),
                   col = c(rep_len(args$col, k), "black", "grey88"), lty = c(rep_len(args$lty, k), NA, NA),
                   pch = c(rep_len(args$pch, k), 1, 15), pt.cex = c(rep(1, k), 1.6, 2.2))
  invisible(d)
}
