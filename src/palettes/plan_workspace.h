// The planner's working memory: fixed-size tables the caller owns and passes
// to plan_palettes (about 2.8 MiB; keep one, static or on the heap, per run).
#pragma once

#include "palettes/palette_plan.h"

#include <cstdint>

// The searches handle at most this many palettes at once; a pack that needs
// more is far beyond the console's 16 and is only counted by first fit.
constexpr int32_t PLAN_SEARCH_PALETTES = 64;
constexpr int32_t PLAN_VALUE_WORDS = PLAN_MOST_VALUES / 64;

// The request's sets after canonicalisation: colours renumbered densely in
// ascending value, each set ascending, duplicates and sets contained in
// another dropped, the rest ordered by size (largest first), then colours.
struct reduced_sets {
    int32_t capacity;
    int32_t value_count;                                 // distinct colours of the sets that fit a palette
    uint16_t value_of[PLAN_MOST_VALUES];                 // dense colour -> value
    int16_t dense_of[PLAN_MOST_VALUES];                  // value -> dense colour, -1 where unused
    int32_t count;                                       // reduced sets
    uint16_t colours[PLAN_MOST_SETS][PLAN_MOST_COLOURS]; // dense colours, ascending
    int32_t size[PLAN_MOST_SETS];
    // Each request set's colours, sorted, without repeats (values), and its size
    // (-1 where it is larger than capacity).
    uint16_t request_colours[PLAN_MOST_SETS][PLAN_MOST_COLOURS];
    int32_t request_size[PLAN_MOST_SETS];
    int32_t request_count;
    // Scratch of the reduction: the sets in canonical order before the
    // contained ones are dropped.
    int16_t order[PLAN_MOST_SETS];
    uint16_t sorted_colours[PLAN_MOST_SETS][PLAN_MOST_COLOURS];
    int32_t sorted_size[PLAN_MOST_SETS];
};

// Counted work: every comparison of one set with one palette is a step.
struct step_budget {
    int64_t used;
    int64_t limit;
};

inline bool steps_left(const step_budget* budget)
{
    return budget->used < budget->limit;
}

// A packing of the reduced sets into palettes (palette numbers, in no order).
struct set_packing {
    int32_t palette_count;
    int16_t set_palette[PLAN_MOST_SETS];
};

// The overload search's state: every set in one of k palettes, palettes
// allowed over capacity; colour uses counted per palette.
struct overload_state {
    uint16_t use[PLAN_SEARCH_PALETTES][PLAN_MOST_VALUES];
    int32_t size[PLAN_SEARCH_PALETTES];
    int16_t members[PLAN_SEARCH_PALETTES][PLAN_MOST_SETS];
    int32_t member_count[PLAN_SEARCH_PALETTES];
    int16_t set_palette[PLAN_MOST_SETS];
    int16_t member_slot[PLAN_MOST_SETS];
    int64_t tabu_until[PLAN_MOST_SETS];
    int16_t order[PLAN_MOST_SETS];
};

// The exact search's state: palettes as bit sets over the dense colours.
struct exact_state {
    uint64_t bits[PLAN_MOST_PALETTES][PLAN_VALUE_WORDS];
    int32_t size[PLAN_MOST_PALETTES];
    uint8_t cover[PLAN_MOST_VALUES];   // palettes holding each colour
    int32_t placed_at[PLAN_MOST_SETS]; // depth a set was placed or covered at, -1 while open
    int16_t set_palette[PLAN_MOST_SETS];
};

// First fit's palettes: any number, as dense colour lists.
struct first_fit_state {
    uint16_t colours[PLAN_MOST_SETS][PLAN_MOST_COLOURS];
    int32_t size[PLAN_MOST_SETS];
    int16_t order[PLAN_MOST_SETS];
    uint32_t key[PLAN_MOST_SETS];
};

// The merging of palettes: palettes as dense colour lists, and for each
// pair the colours they share, or -1 where together they overflow.
constexpr int32_t MERGE_STATE_SETS = 640;
enum merge_rule { merge_most_shared, merge_most_similar };
struct merge_state {
    merge_rule rule;
    uint16_t colours[MERGE_STATE_SETS][PLAN_MOST_COLOURS];
    int32_t size[MERGE_STATE_SETS];
    int16_t palette_of[MERGE_STATE_SETS];              // a merged palette points to the one it joined
    int8_t shared[MERGE_STATE_SETS][MERGE_STATE_SETS]; // [a][b] for a < b
    int16_t partner[MERGE_STATE_SETS];                 // each palette's best later partner, -1 if none fits
};

// The final palettes as value lists, before they are put in order.
struct final_palettes {
    int32_t count;
    uint16_t colours[PLAN_SEARCH_PALETTES][PLAN_MOST_COLOURS];
    int32_t size[PLAN_SEARCH_PALETTES];
};

// The sets holding each dense colour: sets[start[c]] .. sets[start[c + 1] - 1].
struct colour_index {
    int32_t start[PLAN_MOST_VALUES + 1];
    int16_t sets[PLAN_MOST_SETS * PLAN_MOST_COLOURS];
};

// The clique search's conflict graph over its candidate sets.
constexpr int32_t CLIQUE_MOST_SETS = 1024;
constexpr int32_t CLIQUE_WORDS = CLIQUE_MOST_SETS / 64;
constexpr int32_t CLIQUE_MOST_DEPTH = PLAN_MOST_PALETTES * 4; // a clique this large refuses any pack
struct clique_state {
    int32_t count;
    int16_t set_of[CLIQUE_MOST_SETS];
    uint64_t adjacent[CLIQUE_MOST_SETS][CLIQUE_WORDS];
    uint64_t open[CLIQUE_MOST_DEPTH + 1][CLIQUE_WORDS];  // the candidates left at each depth
    int16_t order[CLIQUE_MOST_DEPTH][CLIQUE_MOST_SETS];  // each depth's candidates by colour class
    int16_t colour[CLIQUE_MOST_DEPTH][CLIQUE_MOST_SETS]; // and the classes so far
    int16_t chosen[CLIQUE_MOST_DEPTH];
    int16_t best[CLIQUE_MOST_DEPTH];
    int32_t best_count;
};

// The cover search: k palettes as colour lists and bit sets; how many
// palettes hold each set, and for each palette colour the sets that it
// alone holds and that hold the colour (what removing the colour costs).
constexpr int32_t COVER_TABU_SLOTS = 4096;
struct cover_state {
    uint64_t bits[PLAN_SEARCH_PALETTES][PLAN_VALUE_WORDS];
    uint16_t colours[PLAN_SEARCH_PALETTES][PLAN_MOST_COLOURS];
    int32_t critical[PLAN_SEARCH_PALETTES][PLAN_MOST_COLOURS];
    int32_t size[PLAN_SEARCH_PALETTES];
    uint8_t holders[PLAN_MOST_SETS];
    int16_t open[PLAN_MOST_SETS]; // the sets no palette holds
    int16_t open_slot[PLAN_MOST_SETS];
    int32_t open_count;
    int32_t stamp[PLAN_MOST_SETS];
    int64_t tabu_until[COVER_TABU_SLOTS]; // a colour taken out of a palette stays out a while (hashed)
};

// The cover designs apply to at most this many colours (one 64-bit mask).
constexpr int32_t DESIGN_MOST_COLOURS = 64;

struct plan_workspace {
    reduced_sets sets;
    set_packing best;
    set_packing trial;
    set_packing least;
    overload_state overload;
    exact_state exact;
    first_fit_state first_fit;
    merge_state merge;
    colour_index index;
    clique_state clique;
    cover_state cover;
    uint64_t design_masks[DESIGN_MOST_COLOURS][DESIGN_MOST_COLOURS]; // colours sharing a set with each pair
    final_palettes palettes;
    final_palettes sorted;
    int16_t request_palette[PLAN_MOST_SETS];
    int16_t request_order[PLAN_MOST_SETS];
};
