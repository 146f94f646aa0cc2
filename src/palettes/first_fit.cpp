/*
 * Builds packings greedily and keeps the smallest. fit_in_several_orders makes an order of the
 * sets for each round, runs fit_in_order on it twice, as first fit and as best fit, and copies a
 * trial to best when it uses fewer palettes. The palettes in the state are scratch that the next
 * fit overwrites; only the packing's set numbers outlast it.
 */
#include "palettes/first_fit.h"

#include "palettes/colour_sets.h"

#include <algorithm>

namespace {

// Both lists must be ascending for set_union, which writes a shared colour once: {2, 5} and {5, 9}
// give {2, 5, 9}. The result goes through merged because the output may not overlap an input.
void add_to_palette(first_fit_state* state, int32_t palette, const uint16_t* colours, int32_t size)
{
    uint16_t merged[2 * PLAN_MOST_COLOURS];
    const uint16_t* own = state->colours[palette];
    int32_t merged_size =
        static_cast<int32_t>(std::set_union(own, own + state->size[palette], colours, colours + size, merged) - merged);
    std::copy(merged, merged + merged_size, state->colours[palette]);
    state->size[palette] = merged_size;
}

void copy_packing(const set_packing* from, int32_t set_count, set_packing* to)
{
    to->palette_count = from->palette_count;
    std::copy(from->set_palette, from->set_palette + set_count, to->set_palette);
}

} // namespace

int32_t fit_in_order(const reduced_sets* sets, const int16_t* order, bool best_fit, first_fit_state* state,
                     set_packing* packing, step_budget* budget)
{
    int32_t palettes = 0;
    for (int32_t i = 0; i < sets->count; ++i) {
        const int32_t set = order[i];
        const uint16_t* colours = sets->colours[set];
        const int32_t size = sets->size[set];
        int32_t chosen = -1;
        int32_t chosen_gain = PLAN_MOST_COLOURS + 1;
        for (int32_t p = 0; p < palettes; ++p) {
            int32_t gain = list_missing(state->colours[p], state->size[p], colours, size);
            // The test for an equal gain leaves ties with the lowest palette.
            if (state->size[p] + gain > sets->capacity || gain >= chosen_gain) {
                continue;
            }
            chosen = p;
            chosen_gain = gain;
            // First fit takes the first palette with room; best fit looks on unless nothing is
            // added, which cannot be beaten.
            if (!best_fit || gain == 0) {
                break;
            }
        }
        budget->used += palettes;
        if (chosen < 0) {
            chosen = palettes++;
            // The size may be left over from an earlier fit, so it is cleared when the palette
            // opens.
            state->size[chosen] = 0;
        }
        add_to_palette(state, chosen, colours, size);
        packing->set_palette[set] = static_cast<int16_t>(chosen);
    }
    packing->palette_count = palettes;
    return palettes;
}

void fit_in_several_orders(const reduced_sets* sets, int32_t rounds, plan_random* random, first_fit_state* state,
                           set_packing* trial, set_packing* best, step_budget* budget)
{
    int16_t* order = state->order;
    for (int32_t s = 0; s < sets->count; ++s) {
        order[s] = static_cast<int16_t>(s);
    }
    // One more than the worst case of a palette per set, so the first trial is kept.
    best->palette_count = sets->count + 1;
    for (int32_t round = 0; round < rounds; ++round) {
        if (round > 0) {
            // Round 1, 3, ...: sizes kept, ties shuffled; 2, 4, ...: each size
            // raised by up to 3 at random, so that mid-sized sets mix.
            const uint32_t spread = (round % 2 == 1) ? 1 : 4;
            for (int32_t s = 0; s < sets->count; ++s) {
                uint32_t size = static_cast<uint32_t>(sets->size[s]) + random_below(random, spread);
                // The size sits above 20 random bits and so decides first. In even rounds a set of
                // 5 raised by 3 sorts as 8, ahead of a set of 7 raised by 0.
                state->key[s] = (size << 20) | random_below(random, 1u << 20);
            }
            std::sort(order, order + sets->count, [state](int16_t a, int16_t b) {
                return state->key[a] != state->key[b] ? state->key[a] > state->key[b] : a < b;
            });
        }
        for (int32_t fit = 0; fit < 2; ++fit) {
            fit_in_order(sets, order, fit == 1, state, trial, budget);
            if (trial->palette_count < best->palette_count) {
                copy_packing(trial, sets->count, best);
            }
        }
        // Tested after both fits, so best holds a full packing even when the budget was spent on
        // entry, provided rounds is at least 1.
        if (!steps_left(budget)) {
            break;
        }
    }
}
