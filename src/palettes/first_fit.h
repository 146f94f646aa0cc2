// First fit decreasing and best fit: each set, in a given order, goes into
// the first palette that can take it (or the one that gains fewest colours),
// else opens a new one. Quick, and the upper bound the searches start from.
#pragma once

#include "palettes/plan_random.h"
#include "palettes/plan_workspace.h"

// Packs the reduced sets in order (a permutation of 0..count-1); returns the
// palettes used.
int32_t fit_in_order(const reduced_sets* sets, const int16_t* order, bool best_fit, first_fit_state* state,
                     set_packing* packing, step_budget* budget);

// Several orders (canonical, then sizes with shuffled ties, then sizes
// perturbed at random), each with first and best fit; the packing with the
// fewest palettes is kept in best (the first such found).
void fit_in_several_orders(const reduced_sets* sets, int32_t rounds, plan_random* random, first_fit_state* state,
                           set_packing* trial, set_packing* best, step_budget* budget);
