library(testthat)
library(orvanel)

test_check("orvanel")
