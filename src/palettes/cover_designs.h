// Packings of covers: where the sets are every pair or every triple of
// their colours, palettes from a small design blown up (each of its points
// standing for up to capacity / block-size colours), the fewest such designs
// give. Covering designs met by these are the best possible (the covering
// bound proves them).
#pragma once

#include "palettes/plan_workspace.h"

// When the reduced sets are every t-subset (t = 2 or 3) of more colours than
// a palette holds, the packing of the smallest fitting design and its
// palettes; 0 when the sets are no such cover or no design holds them.
int32_t design_packing(const reduced_sets* sets, step_budget* budget, set_packing* packing);
