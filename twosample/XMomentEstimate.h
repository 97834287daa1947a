// Fast estimates of the pooled t and Welch statistics of one gene under kLanes null samples at
// once, each with a proven bound on its distance to the serial statistic, so that a procedure
// recomputes a statistic serially only where the bound leaves a comparison undecided.
#pragma once

#include "XNullBatch.h"
#include "XSide.h"

// For each lane l: value[l] estimates the statistic under lane l's assignment, and
// |value[l] - exact| <= bound[l], where exact is the double that the serial ComputeStatistic
// (IXUTSTest's pooled t, CXWelch's Welch statistic) returns for that assignment. A bound of
// +inf or a NaN value says nothing and asks for the serial statistic; so do constant genes,
// genes whose sum of squares over the slides in use is not finite or lies outside
// [2^-200, 2^200], more than 2^16 slides, and group sizes the serial statistic rejects. The
// slides in use (inUse 1, the others 0) must be the mA + mB of the sample, each in exactly one
// group of each lane without replacement; group.slides must equal gene.slides. Reads values,
// countA, countB and inUse only.
// side: the statistic oriented as the serial one orients it, its absolute value for two sides.
void EstimatePooledT(const CXGeneView& gene, const CXLaneGroup& group, double* value, double* bound,
                     ESide side = ESide::TwoSided);
void EstimateWelch(const CXGeneView& gene, const CXLaneGroup& group, double* value, double* bound,
                   ESide side = ESide::TwoSided);
