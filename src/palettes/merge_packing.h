// Merging of palettes: every reduced set starts as a palette of its own,
// then the two palettes that fit one palette together and share the most
// colours (merge_most_shared) or the largest share of their union
// (merge_most_similar) are merged (ties: the smaller union, then the lower
// numbers), until no two fit together. Strong where tiles of one part of a picture
// share their colours; quadratic in the sets, so used up to a bound.
#pragma once

#include "palettes/plan_workspace.h"

constexpr int32_t MERGE_MOST_SETS = MERGE_STATE_SETS;

// Returns the palettes of the packing, or 0 (nothing done) when there are
// more than MERGE_MOST_SETS sets or the budget runs out first.
int32_t merge_palettes(const reduced_sets* sets, merge_rule rule, merge_state* state, set_packing* packing,
                       step_budget* budget);
