// The cover search: k palettes of colours, moved a colour at a time so that
// every set lies inside one of them. A set no palette holds is taken at
// random; of the palettes it misses fewest colours of, the one where adding
// them (and taking out the colours that cost fewest sets held there alone)
// holds the most sets wins; colours taken out rest a while (tabu). Strong
// where sets overlap so much that no palette is a union of whole groups
// (covers, gradients), where moving sets one at a time stalls.
#pragma once

#include "palettes/plan_random.h"
#include "palettes/plan_workspace.h"

// Searches for a packing into k palettes (1 to PLAN_SEARCH_PALETTES),
// starting from `start` (at least k palettes; sets at -1 left open) with its
// palette `victim` (-1: none) and those past k dissolved. True with the
// packing in packing.
bool cover_search(const reduced_sets* sets, const colour_index* index, int32_t k, const set_packing* start,
                  int32_t victim, plan_random* random, step_budget* budget, cover_state* state, set_packing* packing);
