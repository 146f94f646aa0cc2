/*
 * Decides by depth-first search with undo whether the sets fit into k palettes. exact_search sets
 * up the counters and calls descend, which closes sets already covered, picks the most constrained
 * open one, and tries it in each palette that fits accepts, through place, a deeper descend and
 * unplace. The colour bits, sizes, cover counts, used and repeated are shared by all levels, so
 * each level must undo its own changes in reverse order before it reports failure. On success they
 * are left standing, and the final assignment is read from them.
 */
#include "palettes/exact_search.h"

#include <algorithm>

namespace {

struct search {
    const reduced_sets* sets;
    exact_state* state;
    step_budget* budget;
    int32_t k;
    int32_t words;
    int32_t slack;    // palette slots beyond one per distinct colour
    int32_t used;     // palettes opened
    int32_t repeated; // colours held by a second (third, ...) palette
    // Separates a search cut short from one that tried everything; without it a spent budget would
    // pass for a proof that no packing exists.
    bool out_of_steps;
};

bool has_colour(const exact_state* state, int32_t palette, uint16_t colour)
{
    return (state->bits[palette][colour >> 6] >> (colour & 63)) & 1u;
}

// Colours the set adds to the palette, and how many of those some other
// palette already holds.
void measure(const search* run, int32_t set, int32_t palette, int32_t* gain, int32_t* repeats)
{
    *gain = 0;
    *repeats = 0;
    const uint16_t* colours = run->sets->colours[set];
    for (int32_t c = 0; c < run->sets->size[set]; ++c) {
        // A palette at or past used counts as empty whatever its bits say, since they may be left
        // over from an abandoned branch.
        if (palette >= run->used || !has_colour(run->state, palette, colours[c])) {
            ++*gain;
            *repeats += run->state->cover[colours[c]] > 0;
        }
    }
}

// Two limits apply: the palette's own capacity, and the slack shared by all palettes. With slack 5
// and repeated at 4, a set that brings in two colours held elsewhere is refused even where the
// palette has room for them.
bool fits(const search* run, int32_t set, int32_t palette, int32_t* gain)
{
    int32_t repeats = 0;
    measure(run, set, palette, gain, &repeats);
    const int32_t size = palette < run->used ? run->state->size[palette] : 0;
    return size + *gain <= run->sets->capacity && run->repeated + repeats <= run->slack;
}

// Adds the set's colours to the palette; returns the colours added in added.
int32_t place(search* run, int32_t set, int32_t palette, uint16_t* added)
{
    exact_state* state = run->state;
    if (palette == run->used) {
        std::fill(state->bits[palette], state->bits[palette] + run->words, 0);
        state->size[palette] = 0;
        ++run->used;
    }
    int32_t count = 0;
    const uint16_t* colours = run->sets->colours[set];
    for (int32_t c = 0; c < run->sets->size[set]; ++c) {
        const uint16_t colour = colours[c];
        if (!has_colour(state, palette, colour)) {
            state->bits[palette][colour >> 6] |= uint64_t{1} << (colour & 63);
            ++state->size[palette];
            // The count before the increment is tested, so a colour's first holder is free and
            // each later one uses up one unit of slack. unplace mirrors this by testing the count
            // after its decrement.
            run->repeated += state->cover[colour]++ > 0;
            added[count++] = colour;
        }
    }
    return count;
}

void unplace(search* run, int32_t palette, const uint16_t* added, int32_t count)
{
    exact_state* state = run->state;
    for (int32_t i = 0; i < count; ++i) {
        const uint16_t colour = added[i];
        state->bits[palette][colour >> 6] &= ~(uint64_t{1} << (colour & 63));
        --state->size[palette];
        run->repeated -= --state->cover[colour] > 0;
    }
    // An opened palette has at least one colour from the set that opened it, so reaching zero
    // means that placement is the one being undone. The palette number then becomes free for the
    // next branch.
    if (state->size[palette] == 0 && palette == run->used - 1) {
        --run->used;
    }
}

// Covered sets carry the depth with set_palette at -1, while the set placed at that depth has a
// palette number. That difference keeps the chosen set out of this reset.
void reopen_covered(search* run, int32_t depth)
{
    for (int32_t s = 0; s < run->sets->count; ++s) {
        if (run->state->placed_at[s] == depth && run->state->set_palette[s] < 0) {
            run->state->placed_at[s] = -1;
        }
    }
}

// Each level places a set that adds a colour, so the depth stays within
// k x capacity (256).
bool descend(search* run, int32_t depth)
{
    const reduced_sets* sets = run->sets;
    exact_state* state = run->state;
    if (!steps_left(run->budget)) {
        run->out_of_steps = true;
        return false;
    }
    int32_t chosen = -1;
    int32_t chosen_options = 1 << 30;
    for (int32_t s = 0; s < sets->count; ++s) {
        if (state->placed_at[s] >= 0) {
            continue;
        }
        int32_t options = 0;
        bool covered = false;
        // Only one unopened palette is offered. Empty palettes are interchangeable, so trying a
        // second would repeat the same subtree under another number.
        const int32_t palettes = std::min(run->used + 1, run->k);
        for (int32_t p = 0; p < palettes && !covered; ++p) {
            int32_t gain = 0;
            if (fits(run, s, p, &gain)) {
                covered = gain == 0;
                ++options;
            }
        }
        run->budget->used += palettes;
        if (covered) {
            state->placed_at[s] = depth;
            state->set_palette[s] = -1;
            continue;
        }
        // An open set that fits nowhere now will not fit deeper down either, since sizes and
        // repeats only grow, so the branch ends here.
        if (options == 0) {
            reopen_covered(run, depth);
            return false;
        }
        if (options < chosen_options) {
            chosen = s;
            chosen_options = options;
            if (options == 1) {
                // Forced: place it now; the sets not yet looked at are
                // looked at again below.
                break;
            }
        }
    }
    if (chosen < 0) {
        return true;
    }
    // The palettes to try, fewest colours added first (a new palette adds all).
    int32_t order[PLAN_MOST_PALETTES];
    int32_t order_gain[PLAN_MOST_PALETTES];
    int32_t option_count = 0;
    const int32_t palettes = std::min(run->used + 1, run->k);
    for (int32_t p = 0; p < palettes; ++p) {
        int32_t gain = 0;
        if (fits(run, chosen, p, &gain)) {
            int32_t i = option_count++;
            // Insertion by gain, where ties keep the lower palette first. Gains of 3, 1 and 3 for
            // palettes 0, 1 and 2 give the order 1, 0, 2.
            for (; i > 0 && order_gain[i - 1] > gain; --i) {
                order[i] = order[i - 1];
                order_gain[i] = order_gain[i - 1];
            }
            order[i] = p;
            order_gain[i] = gain;
        }
    }
    for (int32_t i = 0; i < option_count; ++i) {
        uint16_t added[PLAN_MOST_COLOURS];
        const int32_t palette = order[i];
        const int32_t count = place(run, chosen, palette, added);
        state->placed_at[chosen] = depth;
        state->set_palette[chosen] = static_cast<int16_t>(palette);
        if (descend(run, depth + 1)) {
            return true;
        }
        state->placed_at[chosen] = -1;
        unplace(run, palette, added, count);
        // The placement is already undone here, so stopping leaves the state consistent for the
        // levels above.
        if (run->out_of_steps) {
            break;
        }
    }
    reopen_covered(run, depth);
    return false;
}

} // namespace

exact_outcome exact_search(const reduced_sets* sets, int32_t k, step_budget* budget, exact_state* state,
                           set_packing* packing)
{
    // A k out of range is reported as undecided, not refuted, because nothing was searched.
    if (k < 1 || k > PLAN_MOST_PALETTES) {
        return exact_out_of_steps;
    }
    // With k = 3, capacity 15 and 40 distinct colours the slack is 45 - 40 = 5. A negative slack
    // means there are fewer slots than colours, which refutes k without a search.
    search run{sets, state, budget, k, (sets->value_count + 63) / 64, k * sets->capacity - sets->value_count,
               0,    0,     false};
    if (run.slack < 0) {
        return exact_refuted;
    }
    std::fill(state->cover, state->cover + sets->value_count, 0);
    std::fill(state->placed_at, state->placed_at + sets->count, -1);
    std::fill(state->set_palette, state->set_palette + sets->count, -1);
    if (!descend(&run, 0)) {
        return run.out_of_steps ? exact_out_of_steps : exact_refuted;
    }
    // Sets left inside a palette go to the first palette that holds them.
    packing->palette_count = run.used;
    for (int32_t s = 0; s < sets->count; ++s) {
        int32_t palette = state->set_palette[s];
        for (int32_t p = 0; p < run.used && palette < 0; ++p) {
            bool inside = true;
            for (int32_t c = 0; c < sets->size[s] && inside; ++c) {
                inside = has_colour(state, p, sets->colours[s][c]);
            }
            palette = inside ? p : -1;
        }
        packing->set_palette[s] = static_cast<int16_t>(palette);
    }
    return exact_found;
}
