// The batched statistics of the paired tests: a null sample of a paired design is a sign for each
// pair, so that a gene's statistic under it is a dot product of the signs with values the gene
// fixes. The flips of a lane group are read once per gene from the batch's copy counts.
#pragma once

#include "XAssignment.h"
#include "XNullBatch.h"
#include "XSide.h"

// Whether the group's lanes can be read as flips of the gene's pairs: no replacement, every slide
// in use, pair i the slides i and pairs + i (from 0), group.slides equal to gene.slides. The lanes
// must then be flips of those pairs, as the sampler of a paired design draws them.
bool ReadsAsPairFlips(const CXGeneView& gene, const CXLaneGroup& group);

// Stores a paired test's null sample into the batch's next lane once it has checked that the
// assignment flips the pairs as the batched statistics read them (pair i at position i of both
// groups, its slides i and pairs + i); throws std::logic_error for any other assignment, which a
// sampler of two independent groups would draw.
void StorePairFlips(const CXAssignment& a, CXNullBatch& batch);

// dot[l] = sum over the pairs i < pairs of s(i, l) w[i], s(i, l) = +1 where slide i is in group A
// of lane l and -1 where it is in group B. Every term is exact, so integer weights whose sums stay
// below 2^53 give exact sums; otherwise the sum errs by at most gamma_{pairs - 1} sum |w[i]|.
void FlipDots(const double* w, int pairs, const CXLaneGroup& group, double* dot);

// What the paired t estimate reads of a gene, derived once a pass: the differences
// d_i = x_i - y_i of the pairs (slides i and pairs + i), then sum |d_i| and sum d_i^2.
int PairedTPreparedSize(int pairs);
void PreparePairedT(const CXGeneView& gene, int pairs, double* out);

// For each lane l: value[l] estimates the paired t statistic under lane l's flips, oriented to the
// side, and |value[l] - exact| <= bound[l], where exact is the double that CXPairedT's serial
// statistic returns. A bound of +inf with a NaN value says nothing and asks for the serial
// statistic; so do groups that do not read as pair flips, fewer than 2 or more than 2^16 pairs,
// and genes whose differences' sum of squares is not finite or lies outside [2^-200, 2^200].
// The gene's prepared values are PreparePairedT's, or when it has none, scratch takes them.
void EstimatePairedT(const CXGeneView& gene, const CXLaneGroup& group, ESide side, double* value,
                     double* bound, double* scratch);
