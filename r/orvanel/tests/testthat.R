library(testthat)
library(orvanel)

# The closing line counts the expectations; any failure or error exits non-zero.
results <- as.data.frame(test_check("orvanel", stop_on_failure = FALSE))
failed <- sum(results$failed) + sum(results$error)
cat(sprintf("orvanel: %d passed, %d failed, %d skipped\n", sum(results$passed), failed,
            sum(results$skipped)))
if (failed > 0) quit(status = 1)
