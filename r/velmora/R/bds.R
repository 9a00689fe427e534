# bds(): R's types and shapes turned into the numbers the compiled core
# takes; the core holds every limit and message, the radius rules, the
# statistic and the p-values.

# What was given instead of a number, for R's own messages (numbers
# themselves are the core's to show).
shown <- function(v) {
  if (is.null(v)) "NULL"
  else if (length(v) != 1L) paste0("a vector of ", length(v))
  else if (is.character(v)) deparse(v)
  else format(v)
}

checkseries <- function(x, name) {
  if (!is.numeric(x))
    stop(sprintf("%s must be a numeric vector or a ts, not %s", name, class(x)[1L]), call. = FALSE)
  d <- dim(x)
  if (!is.null(d) && sum(d > 1L) > 1L)
    stop(sprintf("%s must be one series, not a %s array", name, paste(d, collapse = " x ")), call. = FALSE)
  as.double(x)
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

# The core's message with R's NA, which the core takes for one more NaN,
# named as R names it: the value of the series or the radius value that
# the message shows as NaN.
sayna <- function(msg, x, radius) {
  isna <- function(v) is.na(v) && !is.nan(v)
  at <- regmatches(msg, regexec("^x\\[([0-9]+)\\] is NaN;", msg))[[1L]]
  if (length(at) && isna(x[as.integer(at[2L])]))
    return(sub(" is NaN;", " is NA;", msg, fixed = TRUE))
  facts <- corefacts()
  lead <- paste0(facts$radiusnames[facts$kinds == radius$kind], " nan ")
  if (startsWith(msg, lead) && isna(radius$given[is.na(radius$given)][1L]))
    return(paste0(sub("nan $", "NA ", lead), substring(msg, nchar(lead) + 1L)))
  msg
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

bds <- function(x, m = 5, eps = NULL, eps_sd = 1.5, eps_pairs = NULL, eps_range = NULL,
                permutations = 0, seed = 1) {
  here <- sys.call()
  kernelsnote()
  name <- deparse1(substitute(x))
  v <- checkseries(x, "x")
  radius <- list(eps = eps, eps_sd = if (!missing(eps_sd)) eps_sd, eps_pairs = eps_pairs, eps_range = eps_range)
  kind <- .Call(C_radiuskind, given(radius))
  radius <- choose(radius, kind)
  r <- tryCatch(.Call(C_bds, v, checknumber(m, "m"), radius$kind, radius$given,
                      checknumber(permutations, "permutations"), checknumber(seed, "seed")),
                error = function(e) {
                  e$message <- sayna(conditionMessage(e), v, radius)
                  e$call <- here # the handler's frames are not the caller's business
                  stop(e)
                })
  m <- as.integer(m)
  labels <- list(eps = radiuslabels(r$eps), m = as.character(2:m))
  square <- function(a) {
    dimnames(a) <- labels
    a
  }
  byradius <- function(a) stats::setNames(a, labels$eps)
  structure(list(
    statistic = square(r$w),
    p.value = square(r$p),
    perm.p.value = if (!is.null(r$perm)) square(r$perm),
    eps = r$eps,
    eps_sd = if (radius$kind == "sd") radius$given,
    eps.kind = radius$kind,
    eps.given = radius$given,
    m = m,
    n = length(v),
    points = length(v) - m + 1L,
    c1 = byradius(r$c1),
    cm = square(r$cm),
    k = byradius(r$k),
    raw.stat = square(r$raw),
    std.err = square(r$se),
    permutations = as.integer(permutations),
    seed = seed,
    short.series = r$shortseries,
    note = r$note,
    data.name = name
  ), class = "velmora_bds")
}
