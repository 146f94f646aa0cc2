// Lower bounds from the colours tiles share: the covering bound (each
// colour's partners need that many palettes holding it, which the palettes'
// slots must carry) and the most sets that pairwise fit no palette together
// (an exact clique search, bounded by steps).
#pragma once

#include "palettes/plan_workspace.h"

// Fills the index of the sets holding each colour.
void index_colour_sets(const reduced_sets* sets, colour_index* index);

// For each colour x, the colours that share a set with x need palettes
// holding x that carry them: every such palette has capacity - 1 other
// slots, and (two levels deep) each partner y needs palettes holding both
// x and y with capacity - 2 slots for the colours sharing sets with both.
// The palettes holding x, summed over the colours, fill at most capacity
// slots a palette. Where every t-subset (t = 1, 2, 3) of v colours is a
// set this is the Schönheim bound on covering designs. Colours the budget
// leaves are counted one level deep.
int32_t covering_bound(const reduced_sets* sets, const colour_index* index, step_budget* budget);

// The most sets found that pairwise conflict (together over capacity): an
// exact branch and bound on the conflict graph of the sets of more than
// half the capacity (at most one smaller set joins, tried last), with the
// colour slots their palettes leave counted as conflict_bound counts them.
// Exact when the search ends within the budget; the best found otherwise.
int32_t clique_bound(const reduced_sets* sets, step_budget* budget, clique_state* state);
