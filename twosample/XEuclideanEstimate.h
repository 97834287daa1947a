// EstimateEuclidean: both N-tests of one gene for a lane group of null samples in O(n) per lane,
// from the gene's sorted values, each with a proven bound on its distance from the exact statistic.
#pragma once

#include "XNullBatch.h"

// For each of the kLanes lanes of the group (value and bound hold kLanes entries): value[l]
// estimates the plain (normalized == false) or normalized N-test statistic of the gene under
// lane l's assignment, and |value[l] - exact| <= bound[l], where exact is the double that
// CXEuclidean's ComputeStatistic returns in that form for that assignment. The bound is
// infinite where none is proven, and the caller then computes the exact statistic: for every
// lane of a gene with a value that is not finite, with values spread over more than 2^300 or
// with two different values less than 2^-350 apart (value NaN there), of a lane group whose
// copies do not add up to its group sizes, and for the normalized statistic of a lane whose
// within-group terms may vanish.
void EstimateEuclidean(const CXGeneView& gene, const CXLaneGroup& group, bool normalized,
                       double* value, double* bound);
