library(testthat)
library(orvanel)

test_check("orvanel", stop_on_failure = TRUE)
