// The palette step of tilvex-pack: the fewest palettes that hold every
// tile's colour set, each tile's palette, and what is known of the best.
// A pure function over memory: no I/O, no clock; bounded by counted steps.
//
// Orders (fixed, so that the same sets in any order give the same bytes):
// - within a palette, entry 1 upward: its colours in ascending value;
// - palettes: by their colour lists compared entry by entry (the palette
//   with the smallest colour first; a palette that is a prefix of another
//   comes first);
// - each set takes the lowest palette (in that order) that holds all of its
//   colours, so a set with no colours takes palette 0.
// When any set is given, palette_count is at least 1 (a palette of colour
// zero alone when every set is empty).
#pragma once

#include <cstdint>

constexpr int32_t PLAN_MOST_PALETTES = 16;
constexpr int32_t PLAN_MOST_COLOURS = 16;  // colours one palette holds, at most
constexpr int32_t PLAN_MOST_SETS = 4096;   // distinct colour sets of one pack
constexpr int32_t PLAN_MOST_VALUES = 4096; // a colour is a value below this (12 bits)
constexpr int32_t PLAN_DEFAULT_EFFORT = 3;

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

enum plan_status {
    plan_fits,              // palette_count <= most_palettes: palettes and set_palette valid
    plan_too_many_palettes, // the best found needs more than most_palettes
    plan_set_too_large,     // at least one set has more colours than capacity
    plan_bad_request,       // counts out of range, a value of PLAN_MOST_VALUES or more
};

// What became of each set in a plan that does not fit.
enum plan_set_fate : int8_t {
    set_placed,    // in a palette (of the best packing into most_palettes, when refused)
    set_outside,   // left out of the best packing into most_palettes palettes found
    set_too_large, // more colours than a palette holds
};

struct palette_plan {
    bool fits;             // palette_count <= most_palettes; only then are the palettes valid
    int32_t palette_count; // palettes of the best plan found
    int32_t lower_bound;   // no plan has fewer palettes (sound, never above palette_count)
    uint16_t colours[PLAN_MOST_PALETTES][PLAN_MOST_COLOURS]; // palette p's colours, entry 1 upward
    int32_t colour_count[PLAN_MOST_PALETTES];
    int16_t set_palette[PLAN_MOST_SETS]; // the palette of each set (when refused: see below)

    // Added with the planner.
    plan_status status;
    int32_t packed_palettes;  // palettes in colours[]: palette_count, or when refused those of the packing below
    bool proven_best;         // palette_count == lower_bound
    int32_t distinct_colours; // over all sets
    int32_t reduced_sets;     // distinct sets not contained in another
    // Refusal facts. With plan_too_many_palettes, colours, colour_count and
    // set_palette describe the best packing into most_palettes palettes
    // found (in the same order), the sets left out of it at palette -1;
    // sets larger than capacity are at -1 in every plan.
    int32_t too_large_count; // sets with more colours than capacity
    int32_t outside_count;   // sets left out of the best packing into most_palettes found
    // The colours over capacity, summed over the palettes, of the best
    // packing into most_palettes found with every set placed: recolouring
    // that many colours of the tiles of the palettes concerned makes the
    // pack fit (the fewest found, not proven fewest).
    int32_t colours_over;
    plan_set_fate set_fate[PLAN_MOST_SETS];
    int64_t steps_used; // counted work, for benchmarks
};

struct plan_workspace;

// The best plan found for the request within the effort's step budget.
void plan_palettes(const plan_request* request, palette_plan* plan, plan_workspace* workspace);

// The step budget of an effort (1-10; others are taken as the nearest):
// 500,000 steps at effort 1, doubling with each level (2,000,000 at 3), in
// stages that nest (see plan_palettes.cpp); more where the best found does
// not fit the palettes allowed and the bound does not rule them out. A
// step is one set compared with one palette. Merging palettes, polynomial
// in the sets, runs whole beside it.
int64_t plan_step_budget(int32_t effort);
