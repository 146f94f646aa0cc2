// The plan's documented order: palettes by their colour lists, colours
// ascending, each set in the lowest palette that holds it; palettes that
// then hold no set are dropped and the rest shrunk to the colours their sets
// use, until nothing changes.
#pragma once

#include "palettes/plan_workspace.h"

// From a packing of the reduced sets (at most PLAN_SEARCH_PALETTES
// palettes) to the ordered palettes and each request set's palette
// (request_palette; -1 for sets larger than capacity or in no palette).
// Reduced sets of palette -1 are left out. Returns the palettes.
int32_t order_packing(const reduced_sets* sets, const set_packing* packing, final_palettes* work,
                      final_palettes* ordered, int16_t* request_palette);

// The same from palettes given as value lists in work (changed).
int32_t settle_palettes(const reduced_sets* sets, final_palettes* work, final_palettes* ordered,
                        int16_t* request_palette);

// A refusal's packing: each request set that no ordered palette holds,
// largest first (then by colours), goes into the palette with room for it
// that it adds fewest colours to (the lowest on a tie), or a new palette
// while there are fewer than most_palettes; the order is settled again,
// until none more fits. Returns the sets still left out. order: scratch of
// PLAN_MOST_SETS entries.
int32_t place_left_out(const reduced_sets* sets, int32_t most_palettes, final_palettes* work, final_palettes* ordered,
                       int16_t* request_palette, int16_t* order);

// The lowest of the ordered palettes that holds all the colours of the
// ascending list, or -1.
int32_t lowest_holding_palette(const final_palettes* palettes, const uint16_t* colours, int32_t size);
