// Lower bounds on the palettes any plan needs: the colours over a palette's
// capacity, and sets that pairwise cannot share a palette together with
// the colours the other slots of their palettes cannot hold.
#pragma once

#include "palettes/plan_random.h"
#include "palettes/plan_workspace.h"

// ceil(distinct colours / capacity), and 1 when there are sets but no colours.
int32_t colour_bound(const reduced_sets* sets);

// Whether two reduced sets together have more colours than a palette holds.
bool sets_conflict(const reduced_sets* sets, int32_t a, int32_t b);

// Sets that pairwise conflict, found by greedy passes from several starts:
// q of them need q palettes, whose other slots hold at most
// sum(capacity - size) of the colours outside them; the colours left over
// need palettes of their own. The best such bound found (at least 1).
int32_t conflict_bound(const reduced_sets* sets, plan_random* random, step_budget* budget);
