// Packings of covers: where every pair or every triple of the colours lies
// in a set, palettes from a small design blown up (each of its points
// standing for up to capacity / block-size colours), the fewest such designs
// give. Covering designs met by these are the best possible (the covering
// bound proves them).
#pragma once

#include "palettes/plan_workspace.h"

// When every t colours (t = 3, else 2) of more colours than a palette holds
// (and at most DESIGN_MOST_COLOURS) share a set, the packing of the
// smallest fitting design (blocks as palettes, each set in the lowest block
// holding it) and its palettes; negated when sets of more than t colours
// fit no block (those at palette -1: a start for the cover search). 0 when
// no design applies. masks: scratch.
int32_t design_packing(const reduced_sets* sets, step_budget* budget, uint64_t (*masks)[DESIGN_MOST_COLOURS],
                       set_packing* packing);
