// Lower bounds on the palettes any plan needs: the colours over a palette's
// capacity, and sets that pairwise cannot share a palette.
#pragma once

#include "palettes/plan_random.h"
#include "palettes/plan_workspace.h"

// ceil(distinct colours / capacity), and 1 when there are sets but no colours.
int32_t colour_bound(const reduced_sets* sets);

// Whether two reduced sets together have more colours than a palette holds.
bool sets_conflict(const reduced_sets* sets, int32_t a, int32_t b);

// The largest set of pairwise conflicting reduced sets found by greedy
// passes from several starts (each needs its own palette).
int32_t conflict_bound(const reduced_sets* sets, plan_random* random, step_budget* budget);
