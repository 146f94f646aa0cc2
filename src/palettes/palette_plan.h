// The palette step of tilvex-pack: the fewest palettes that hold every
// tile's colour set, each tile's palette, and what is known of the best.
// A pure function over memory: no I/O, no clock; bounded by counted steps.
#pragma once

#include <cstdint>

constexpr int32_t PLAN_MOST_PALETTES = 16;
constexpr int32_t PLAN_MOST_COLOURS = 16; // colours one palette holds, at most
constexpr int32_t PLAN_MOST_SETS = 4096;  // distinct colour sets of one pack

// A tile's colours other than colour zero, ascending, without repeats. In
// the colour modes a value is a 12-bit colour; in mono a shade level.
struct colour_set {
    uint16_t colours[PLAN_MOST_COLOURS];
    int32_t count;
};

struct plan_request {
    const colour_set* sets; // distinct sets (duplicates allowed but wasteful)
    int32_t set_count;      // at most PLAN_MOST_SETS
    int32_t capacity;       // colours a palette holds besides colour zero: 15, 3 (2bpp), 4 or 3 (mono)
    int32_t most_palettes;  // palettes allowed, 1 to PLAN_MOST_PALETTES
    int32_t effort;         // 1 (quick) to 10 (thorough); 3 by default
};

struct palette_plan {
    bool fits;                // palette_count <= most_palettes; only then are the palettes valid
    int32_t palette_count;    // palettes of the best plan found
    int32_t lower_bound;      // no plan has fewer palettes (sound, never above palette_count)
    uint16_t colours[PLAN_MOST_PALETTES][PLAN_MOST_COLOURS]; // palette p's colours, entry 1 upward
    int32_t colour_count[PLAN_MOST_PALETTES];
    int16_t set_palette[PLAN_MOST_SETS]; // the palette of each set (fits only)
};
