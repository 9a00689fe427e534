# bds() and its default method: R's types and shapes turned into the
# numbers the compiled core takes; the core holds every limit and message,
# the radius rules, the trim of missing values at the ends, the statistic
# and the p-values.  The methods for fits and panels (fits.R, panels.R)
# come here, a panel with all its columns at once (columns()).

# What was given instead of a number, for R's own messages (numbers
# themselves are the core's to show).
shown <- function(v) {
  if (is.null(v)) "NULL"
  else if (length(v) != 1L) paste0("a vector of ", length(v))
  else if (is.character(v)) deparse(v)
  else format(v)
}

checkseries <- function(x, name, expr) {
  if (is.object(x) && (is.list(x) || isS4(x)) && !is.data.frame(x))
    stop(sprintf("bds() has no method for a %s; for a fitted model, test what it leaves: bds(residuals(%s))",
                 class(x)[1L], if (nchar(expr) > 20L) "fit" else expr), call. = FALSE)
  if (!is.numeric(x))
    stop(sprintf("%s must be a numeric vector or a ts, not %s", name, class(x)[1L]), call. = FALSE)
  d <- dim(x)
  if (!is.null(d) && sum(d > 1L) > 1L)
    stop(sprintf("%s must be one series, not a %s array", name, paste(d, collapse = " x ")), call. = FALSE)
  as.double(x)
}

# The expression given as x, for the result and the messages; "x" when
# it is a value spelled out (do.call) rather than an expression.
exprof <- function(e) {
  s <- deparse(e, width.cutoff = 500L, nlines = 2L)
  if (length(s) != 1L || nchar(s) > 200L) "x" else s
}

# One number, for the core to judge (NA is no number here).
checknumber <- function(v, name) {
  if (!is.numeric(v) || length(v) != 1L || is.na(v))
    stop(sprintf("%s must be a single number, not %s", name, shown(v)), call. = FALSE)
  as.double(v)
}

checkvalues <- function(v, name) {
  if (!is.numeric(v))
    stop(sprintf("%s must be numbers, not %s", name, shown(v)), call. = FALSE)
  as.double(v)
}

# The core's limits, defaults and names, as a list (maxdim, defaultsd,
# kinds, radiusnames, ...).
corefacts <- function() .Call(C_facts)

# The kernel set that runs use and the sets this processor runs.
kernelsets <- function() {
  f <- corefacts()
  list(inuse = f$kernels, runs = strsplit(f$kernelsets, ", ", fixed = TRUE)[[1L]])
}

# Said once a session: VELMORA_KERNELS names no set this processor runs.
warned <- new.env(parent = emptyenv())
kernelsnote <- function() {
  note <- corefacts()$kernelsnote
  if (nzchar(note) && is.null(warned$kernels)) {
    warned$kernels <- TRUE
    warning(note, call. = FALSE)
  }
}

# The radius arguments given: a list of eps, eps_sd, eps_pairs and
# eps_range, NULL when not given.
given <- function(radius) !vapply(radius, is.null, logical(1L))

# The radius of the kind the core chose (its rule of one radius argument)
# from the list: its kind and values, the core's default when none.
choose <- function(radius, kind) {
  facts <- corefacts()
  name <- facts$radiusnames[facts$kinds == kind]
  values <- if (is.null(radius[[name]])) facts$defaultsd else radius[[name]]
  list(kind = kind, given = checkvalues(values, name))
}

# Row labels for the radii: 6 significant digits, or as many more as it
# takes to tell different radii apart.
radiuslabels <- function(eps) {
  for (digits in 6:17) {
    labels <- sprintf("%.*g", digits, eps)
    if (length(unique(labels)) == length(unique(eps)))
      break
  }
  labels
}

# Many series for bds.default to test at once, in one run of the core:
# cols (plain double vectors, checked), labels (each one's name in
# messages and in the result's data.name), series (their names), the
# transform that made them and the user's call.
columns <- function(cols, labels, series, transform, call) {
  structure(list(cols = cols, labels = labels, series = series, transform = transform, call = call),
            class = "velmora_columns")
}

# A count from the core, an integer as R's lengths are where it fits.
count <- function(v) if (v <= .Machine$integer.max) as.integer(v) else v

# The result of bds.default for one series: r, the core's report; given,
# the call's checked arguments; seed, as given.
resultof <- function(r, given, seed, name, series, transform) {
  m <- as.integer(given$m)
  permutations <- as.integer(given$permutations)
  labels <- list(eps = radiuslabels(r$eps), m = as.character(2:m))
  square <- function(a) {
    dimnames(a) <- labels
    a
  }
  byradius <- function(a) stats::setNames(a, labels$eps)
  n <- count(r$n)
  radius <- given$radius
  structure(list(
    statistic = square(r$w),
    p.value = square(r$p),
    perm.p.value = if (!is.null(r$perm)) square(r$perm),
    eps = r$eps,
    eps.sd = if (radius$kind == "sd") radius$given,
    eps.kind = radius$kind,
    eps.given = radius$given,
    m = m,
    n = n,
    points = count(r$points),
    c1 = byradius(r$c1),
    cm = square(r$cm),
    k = byradius(r$k),
    raw.stat = square(r$raw),
    std.err = square(r$se),
    permutations = permutations,
    seed = seed,
    short.series = r$shortseries,
    note = r$note,
    method = if (permutations > 0) sprintf("BDS test, %d permutations", permutations) else "BDS test",
    data.name = name,
    series = series,
    transform = transform,
    trimmed = c(start = count(r$lead), end = count(r$trail))
  ), class = "velmora_bds")
}

bds <- function(x, ...) UseMethod("bds")

bds.default <- function(x, m = 5, eps = NULL, eps_sd = 1.5, eps_pairs = NULL, eps_range = NULL,
                        permutations = 0, seed = 1, missing = c("refuse", "trim"), ...) {
  here <- sys.call()
  here[[1L]] <- quote(bds) # the user's call, not the method's name
  kernelsnote()
  name <- exprof(substitute(x))
  nodots(...)
  missing <- match.arg(missing)
  p <- if (inherits(x, "velmora_columns")) x
       else columns(list(checkseries(x, "x", name)), "x", name, "none", here)
  radius <- list(eps = eps, eps_sd = if (!missing(eps_sd)) eps_sd, eps_pairs = eps_pairs, eps_range = eps_range)
  kind <- .Call(C_radiuskind, given(radius))
  radius <- choose(radius, kind)
  given <- list(m = checknumber(m, "m"), radius = radius, permutations = checknumber(permutations, "permutations"))
  r <- tryCatch(.Call(C_bds, p$cols, p$labels, given$m, radius$kind, radius$given, given$permutations,
                      checknumber(seed, "seed"), missing == "trim"),
                error = function(e) {
                  e$call <- p$call # the handler's frames are not the caller's business
                  stop(e)
                })
  if (!inherits(x, "velmora_columns"))
    return(resultof(r[[1L]], given, seed, name, name, "none"))
  lapply(seq_along(r), function(j) resultof(r[[j]], given, seed, p$labels[j], p$series[j], p$transform))
}

# Arguments that no method of bds() takes are refused, not dropped.
nodots <- function(...) {
  if (...length() == 0L)
    return(invisible())
  given <- names(list(...))
  named <- if (is.null(given)) character(0) else given[nzchar(given)]
  stop(if (length(named)) sprintf("bds() has no argument %s", paste(named, collapse = ", "))
       else sprintf("bds() takes one series, x, and its arguments by name; %d more given", ...length()),
       call. = FALSE)
}

# The test of v, a series that a method made of what it was given, said of
# label where bds.default says x: in the result (data.name), and in every
# refusal, under the user's call.  series is the name of the series, and
# transform what was made of it.
labelled <- function(v, label, series, transform, call, ...) {
  call[[1L]] <- quote(bds)
  r <- tryCatch(bds.default(v, ...), error = function(e) {
    e$message <- sub("^x(?=[[ ])", label, conditionMessage(e), perl = TRUE)
    e$call <- call
    stop(e)
  })
  r$data.name <- label
  r$series <- series
  r$transform <- transform
  r
}
