// Given palettes (--in-palette): no search; each set takes the lowest given
// palette that holds all of its colours, and a set that fits none is
// reported with the colours it misses (the shortest such list over the
// palettes, the lowest palette on a tie).
#pragma once

#include "palettes/palette_plan.h"

#include <cstdint>

struct given_palette {
    uint16_t entries[PLAN_MOST_COLOURS]; // entry 0 upward, as values (12-bit colours or shade indices)
    int32_t entry_count;                 // entries the palette has: 16, 4 (2bpp, mono)
    int32_t first_entry;                 // lowest entry a set's colour may take: 1 when entry 0 is colour zero
};

struct given_request {
    const given_palette* palettes;
    int32_t palette_count; // 1 to PLAN_MOST_PALETTES
    const colour_set* sets;
    int32_t set_count; // at most PLAN_MOST_SETS
};

struct given_assignment {
    int32_t refused_count;
    int16_t set_palette[PLAN_MOST_SETS];                 // -1 where the set fits no palette
    int16_t nearest_palette[PLAN_MOST_SETS];             // refused sets: the palette missing the fewest colours
    int32_t missing_count[PLAN_MOST_SETS];               // refused sets: colours missing from nearest_palette
    uint16_t missing[PLAN_MOST_SETS][PLAN_MOST_COLOURS]; // those colours, ascending
};

// False (and nothing assigned) when the request is malformed: counts out of
// range, a palette's first_entry or entry_count outside 0-16.
bool assign_given_palettes(const given_request* request, given_assignment* assignment);

// The lowest entry from first_entry upward that holds the colour, or -1.
int32_t given_entry_of(const given_palette* palette, uint16_t colour);
