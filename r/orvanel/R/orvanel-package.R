#' orvanel: exact, reproducible maxT and Bonferroni multiple testing
#'
#' @keywords internal
#' @useDynLib orvanel, .registration = TRUE
#' @importFrom Rcpp evalCpp
"_PACKAGE"
