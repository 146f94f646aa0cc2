/*
 * Local search that spreads sets over k palettes, lets palettes overflow and drives the summed
 * overflow towards zero. overload_search places every set through build_start, then repeatedly
 * lifts one set out with take_set and drops it elsewhere with put_set; gain_in and loss_from price
 * a move from the colour counts without making it. All share overload_state, whose counts, sizes
 * and member lists must agree, so after clear_state only put_set and take_set change them.
 * shed_overload uses the same state to cut an overflowing packing down to capacity by leaving sets
 * out.
 */
#include "palettes/overload_search.h"

#include <algorithm>

namespace {

// Only the excess counts: at capacity 15, size 17 gives 2 and size 12 gives 0, so room in one
// palette never offsets overflow in another.
int32_t over(int32_t size, int32_t capacity)
{
    return size > capacity ? size - capacity : 0;
}

// use counts how many sets of the palette hold each colour, so size grows only with a colour's
// first holder. The set must be in no palette beforehand, since nothing here undoes an earlier
// placement.
void put_set(const reduced_sets* sets, overload_state* state, int32_t set, int32_t palette)
{
    for (int32_t c = 0; c < sets->size[set]; ++c) {
        if (state->use[palette][sets->colours[set][c]]++ == 0) {
            ++state->size[palette];
        }
    }
    state->set_palette[set] = static_cast<int16_t>(palette);
    // Remembering the slot lets take_set remove the set without searching the member list.
    state->member_slot[set] = static_cast<int16_t>(state->member_count[palette]);
    state->members[palette][state->member_count[palette]++] = static_cast<int16_t>(set);
}

// The set must be in a palette, as its set_palette entry is used as an index.
void take_set(const reduced_sets* sets, overload_state* state, int32_t set)
{
    const int32_t palette = state->set_palette[set];
    for (int32_t c = 0; c < sets->size[set]; ++c) {
        if (--state->use[palette][sets->colours[set][c]] == 0) {
            --state->size[palette];
        }
    }
    const int32_t slot = state->member_slot[set];
    // The last member fills the gap. If the set is itself last, it is rewritten just past the
    // shortened list, which does no harm. Member order changes, so a loop over the members must
    // end before this is called.
    const int16_t last = state->members[palette][--state->member_count[palette]];
    state->members[palette][slot] = last;
    state->member_slot[last] = static_cast<int16_t>(slot);
    state->set_palette[set] = -1;
}

// Colours the set would add to the palette.
int32_t gain_in(const reduced_sets* sets, const overload_state* state, int32_t set, int32_t palette)
{
    int32_t gain = 0;
    for (int32_t c = 0; c < sets->size[set]; ++c) {
        gain += state->use[palette][sets->colours[set][c]] == 0;
    }
    return gain;
}

// Colours that leave the set's palette with it.
int32_t loss_from(const reduced_sets* sets, const overload_state* state, int32_t set)
{
    const int32_t palette = state->set_palette[set];
    int32_t loss = 0;
    for (int32_t c = 0; c < sets->size[set]; ++c) {
        // A count of 1 means this set is the colour's sole holder: three colours with counts 1, 2
        // and 1 give a loss of 2.
        loss += state->use[palette][sets->colours[set][c]] == 1;
    }
    return loss;
}

// The palette where the set adds the least overload, then fewest colours;
// ties at random.
int32_t cheapest_palette(const reduced_sets* sets, const overload_state* state, int32_t k, int32_t set,
                         plan_random* random, step_budget* budget)
{
    int32_t chosen = 0;
    int32_t chosen_over = 1 << 30;
    int32_t chosen_gain = 1 << 30;
    uint32_t ties = 0;
    for (int32_t p = 0; p < k; ++p) {
        const int32_t gain = gain_in(sets, state, set, p);
        // At capacity 15, a palette of 14 gaining 3 colours adds 2, as the first one fills the
        // free place.
        const int32_t added = over(state->size[p] + gain, sets->capacity) - over(state->size[p], sets->capacity);
        if (added < chosen_over || (added == chosen_over && gain < chosen_gain)) {
            chosen = p;
            chosen_over = added;
            chosen_gain = gain;
            // Restarts the tie count. The nth equal palette then replaces the choice with chance
            // 1/n, which makes all tied palettes equally likely without listing them.
            ties = 1;
        } else if (added == chosen_over && gain == chosen_gain && random_below(random, ++ties) == 0) {
            chosen = p;
        }
    }
    budget->used += k;
    return chosen;
}

void clear_state(overload_state* state, int32_t k, int32_t value_count)
{
    for (int32_t p = 0; p < k; ++p) {
        // Clears only the values below value_count, so the sets' colours must lie in that range.
        // Old member entries may stay, because a member_count of 0 hides them.
        std::fill(state->use[p], state->use[p] + value_count, 0);
        state->size[p] = 0;
        state->member_count[p] = 0;
    }
}

int32_t total_over(const overload_state* state, int32_t k, int32_t capacity)
{
    int32_t total = 0;
    for (int32_t p = 0; p < k; ++p) {
        total += over(state->size[p], capacity);
    }
    return total;
}

// A fresh start: the sets by size with shuffled ties, each where it adds
// the least overload; or the start packing with its palette `victim`
// dissolved (the palettes above it move down one), and those from k on,
// their sets placed the same way.
void build_start(const reduced_sets* sets, int32_t k, const set_packing* start, int32_t victim, plan_random* random,
                 step_budget* budget, overload_state* state)
{
    clear_state(state, k, sets->value_count);
    int32_t pending = 0;
    for (int32_t s = 0; s < sets->count; ++s) {
        // Palette k stands for "still to be placed". With k = 3, victim 1 and a start of five
        // palettes, 0 stays, 2 and 3 become 1 and 2, while 1 and 4 (moved down to 3) wait.
        int32_t palette = start != nullptr ? start->set_palette[s] : k;
        if (palette == victim) {
            palette = k;
        } else if (victim >= 0 && palette > victim) {
            --palette;
        }
        if (palette < k) {
            put_set(sets, state, s, palette);
        } else {
            state->order[pending++] = static_cast<int16_t>(s);
        }
    }
    // Canonical order is by size already; shuffle within equal sizes.
    for (int32_t i = 0; i < pending;) {
        int32_t j = i;
        while (j < pending && sets->size[state->order[j]] == sets->size[state->order[i]]) {
            ++j;
        }
        // Fisher-Yates shuffle of the run i to j - 1, so larger sets still go before smaller ones.
        for (int32_t m = j - 1; m > i; --m) {
            std::swap(state->order[m],
                      state->order[i + static_cast<int32_t>(random_below(random, static_cast<uint32_t>(m - i + 1)))]);
        }
        i = j;
    }
    for (int32_t i = 0; i < pending; ++i) {
        const int32_t set = state->order[i];
        // Each choice sees the sets placed before it. The budget is charged but not tested here,
        // so a start always ends with every set placed.
        put_set(sets, state, set, cheapest_palette(sets, state, k, set, random, budget));
    }
}

void save_packing(const overload_state* state, int32_t k, int32_t set_count, set_packing* packing)
{
    packing->palette_count = k;
    std::copy(state->set_palette, state->set_palette + set_count, packing->set_palette);
}

} // namespace

overload_result overload_search(const reduced_sets* sets, int32_t k, const set_packing* start, plan_random* random,
                                step_budget* budget, overload_state* state, set_packing* packing, set_packing* least)
{
    overload_result result{false, 1 << 30};
    // Returns before packing or least is written.
    if (k < 1 || k > PLAN_SEARCH_PALETTES) {
        return result;
    }
    const int32_t capacity = sets->capacity;
    const int32_t set_count = sets->count;
    int64_t iteration = 0;
    // Restarts dissolve each palette of the start in turn, those with the
    // fewest sets first, then every other restart a random one; the others
    // build afresh.
    int32_t victims[PLAN_SEARCH_PALETTES + 1];
    // The limit keeps palette numbers within victims and members, which have one place more than
    // the largest k.
    const int32_t start_palettes = start != nullptr ? std::min(start->palette_count, PLAN_SEARCH_PALETTES + 1) : 0;
    if (start_palettes == 0) {
        start = nullptr;
    }
    if (start != nullptr) {
        int32_t members[PLAN_SEARCH_PALETTES + 1] = {};
        for (int32_t s = 0; s < set_count; ++s) {
            if (start->set_palette[s] >= 0 && start->set_palette[s] < start_palettes) {
                ++members[start->set_palette[s]];
            }
        }
        for (int32_t p = 0; p < start_palettes; ++p) {
            victims[p] = p;
        }
        // Insertion sort: stable, and no memory of its own.
        for (int32_t i = 1; i < start_palettes; ++i) {
            const int32_t victim = victims[i];
            int32_t j = i;
            // The strict comparison keeps equals in number order: member counts 5, 2, 2 give
            // victims 1, 2, 0.
            for (; j > 0 && members[victims[j - 1]] > members[victim]; --j) {
                victims[j] = victims[j - 1];
            }
            victims[j] = victim;
        }
    }
    for (int32_t restart = 0; steps_left(budget); ++restart) {
        if (start == nullptr) {
            build_start(sets, k, nullptr, -1, random, budget, state);
        } else if (restart < start_palettes) {
            // A start of k palettes or fewer has none to dissolve and is rebuilt as it stands; the
            // random choices in the moves then tell these restarts apart.
            build_start(sets, k, start, start_palettes > k ? victims[restart] : -1, random, budget, state);
        } else if (restart % 2 == 0) {
            const int32_t victim = static_cast<int32_t>(random_below(random, static_cast<uint32_t>(start_palettes)));
            build_start(sets, k, start, start_palettes > k ? victim : -1, random, budget, state);
        } else {
            build_start(sets, k, nullptr, -1, random, budget, state);
        }
        // iteration runs on across restarts, so rests from the previous start would otherwise
        // still hold.
        std::fill(state->tabu_until, state->tabu_until + set_count, 0);
        int32_t current = total_over(state, k, capacity);
        if (k == 1) {
            // Nothing to move: the one palette holds every colour.
            result.least_over = current;
            save_packing(state, k, set_count, least);
            result.found = current == 0;
            if (result.found) {
                save_packing(state, k, set_count, packing);
            }
            return result;
        }
        int32_t best_this_start = current;
        int64_t since_better = 0;
        const int64_t patience = 300;
        while (steps_left(budget)) {
            // Comes before the test for zero, so on success least and packing hold the same state.
            if (current < result.least_over) {
                result.least_over = current;
                save_packing(state, k, set_count, least);
            }
            if (current == 0) {
                result.found = true;
                save_packing(state, k, set_count, packing);
                return result;
            }
            // Counted against this start's own low, not the overall one, so a poor start still
            // gets time to improve. The 301st move in a row without a new low ends it.
            if (since_better > patience) {
                break;
            }
            ++iteration;
            // An overloaded palette at random, then the best move of one of
            // its sets to another palette.
            int32_t overloaded[PLAN_SEARCH_PALETTES];
            int32_t overloaded_count = 0;
            for (int32_t p = 0; p < k; ++p) {
                if (state->size[p] > capacity) {
                    overloaded[overloaded_count++] = p;
                }
            }
            // current is above zero here, so at least one palette is overloaded and the draw has
            // something to pick.
            const int32_t from = overloaded[random_below(random, static_cast<uint32_t>(overloaded_count))];
            const int32_t from_over = over(state->size[from], capacity);
            int32_t move_set = -1;
            int32_t move_to = -1;
            int32_t move_delta = 1 << 30;
            int32_t move_growth = 1 << 30;
            uint32_t ties = 0;
            for (int32_t m = 0; m < state->member_count[from]; ++m) {
                const int32_t set = state->members[from][m];
                const int32_t loss = loss_from(sets, state, set);
                // Relief stops at the overflow itself: at capacity 15, size 17 and a loss of 3
                // relieve 2, not 3.
                const int32_t relief = from_over - over(state->size[from] - loss, capacity);
                const bool tabu = state->tabu_until[set] > iteration;
                for (int32_t to = 0; to < k; ++to) {
                    if (to == from) {
                        continue;
                    }
                    const int32_t gain = gain_in(sets, state, set, to);
                    const int32_t delta =
                        over(state->size[to] + gain, capacity) - over(state->size[to], capacity) - relief;
                    // A resting set may still move if that would beat the lowest overload seen in
                    // any start.
                    if (tabu && current + delta >= result.least_over) {
                        continue;
                    }
                    // Among equal deltas, prefers the move that leaves the palettes with fewer
                    // colours in total, even where the overload does not show it yet.
                    const int32_t growth = gain - loss;
                    if (delta < move_delta || (delta == move_delta && growth < move_growth)) {
                        move_set = set;
                        move_to = to;
                        move_delta = delta;
                        move_growth = growth;
                        ties = 1;
                    } else if (delta == move_delta && growth == move_growth && random_below(random, ++ties) == 0) {
                        move_set = set;
                        move_to = to;
                    }
                }
                budget->used += k;
            }
            if (move_set < 0) {
                // Every member rests: move one at random anywhere.
                move_set = state->members[from][random_below(random, static_cast<uint32_t>(state->member_count[from]))];
                // Draws from the k - 1 other palettes and steps over from: with k = 4 and from =
                // 1, draws 0, 1, 2 become 0, 2, 3.
                move_to = static_cast<int32_t>(random_below(random, static_cast<uint32_t>(k - 1)));
                move_to += move_to >= from;
            }
            // The move is made even when it raises the overload, which lets the search climb out
            // of a local low. take_set must come first, as it finds the old palette through
            // set_palette, which put_set overwrites.
            take_set(sets, state, move_set);
            put_set(sets, state, move_set, move_to);
            // With 80 sets the draw is 0 to 13, so the end lies 3 to 16 iterations ahead and the
            // set sits out the next 2 to 15.
            state->tabu_until[move_set] =
                iteration + 3 + static_cast<int64_t>(random_below(random, static_cast<uint32_t>(4 + set_count / 8)));
            current = total_over(state, k, capacity);
            if (current < best_this_start) {
                best_this_start = current;
                since_better = 0;
            } else {
                ++since_better;
            }
        }
    }
    return result;
}

// Every set must come in with a palette from 0 to k - 1; a -1 would be used as an index.
int32_t shed_overload(const reduced_sets* sets, int32_t k, overload_state* state, set_packing* packing)
{
    clear_state(state, k, sets->value_count);
    for (int32_t s = 0; s < sets->count; ++s) {
        put_set(sets, state, s, packing->set_palette[s]);
    }
    // Taken before any set leaves, as the loops below remove the overload.
    const int32_t over_total = total_over(state, k, sets->capacity);
    for (int32_t p = 0; p < k; ++p) {
        while (state->size[p] > sets->capacity) {
            int32_t chosen = -1;
            int32_t chosen_loss = -1;
            for (int32_t m = 0; m < state->member_count[p]; ++m) {
                const int32_t set = state->members[p][m];
                // Losses are worked out anew after each removal, since a colour shared before may
                // now have one holder. At capacity 2, sets {1,2}, {2,3}, {1,3} each lose 0; once
                // the first is out, the other two each lose 1, and taking {2,3} leaves a palette
                // that fits.
                const int32_t loss = loss_from(sets, state, set);
                if (chosen < 0 || loss > chosen_loss ||
                    (loss == chosen_loss && (sets->size[set] < sets->size[chosen] ||
                                             (sets->size[set] == sets->size[chosen] && set < chosen)))) {
                    chosen = set;
                    chosen_loss = loss;
                }
            }
            take_set(sets, state, chosen);
            packing->set_palette[chosen] = -1;
        }
    }
    // Sets taken out go back where they now fit (reduced sets are largest
    // first), into the palette they add fewest colours to.
    for (int32_t s = 0; s < sets->count; ++s) {
        if (packing->set_palette[s] >= 0) {
            continue;
        }
        int32_t chosen = -1;
        // One more than any gain, so the first palette with room is accepted.
        int32_t chosen_gain = PLAN_MOST_COLOURS + 1;
        for (int32_t p = 0; p < k; ++p) {
            const int32_t gain = gain_in(sets, state, s, p);
            // Only palettes that stay within capacity qualify, so none overflows again; on equal
            // gain the lowest palette keeps the set.
            if (state->size[p] + gain <= sets->capacity && gain < chosen_gain) {
                chosen = p;
                chosen_gain = gain;
            }
        }
        if (chosen >= 0) {
            put_set(sets, state, s, chosen);
            packing->set_palette[s] = static_cast<int16_t>(chosen);
        }
    }
    return over_total;
}
