/*
 * Repairs a partial packing by local search until no set is open or the steps run out.
 * cover_search opens all sets, rebuilds the palettes through add_colour, then repeatedly draws an
 * open set, has plan_move score a change for up to four palettes and applies the best with
 * remove_colour and add_colour. Those two keep the bits, colour slots, holder counts, critical
 * counts and open list in step, so palettes must be changed through them alone. plan_move itself
 * leaves the palettes as they are.
 */
#include "palettes/cover_search.h"

#include <algorithm>

namespace {

struct cover_run {
    const reduced_sets* sets;
    const colour_index* index;
    cover_state* state;
    step_budget* budget;
    int32_t k;
};

bool has(const cover_state* state, int32_t palette, uint16_t colour)
{
    return (state->bits[palette][colour >> 6] >> (colour & 63)) & 1u;
}

// Whether the palette holds every colour of the set: one step.
bool holds(cover_run* run, int32_t palette, int32_t set)
{
    ++run->budget->used;
    for (int32_t c = 0; c < run->sets->size[set]; ++c) {
        if (!has(run->state, palette, run->sets->colours[set][c])) {
            return false;
        }
    }
    return true;
}

int32_t slot_of(const cover_state* state, int32_t palette, uint16_t colour)
{
    for (int32_t i = 0; i < state->size[palette]; ++i) {
        if (state->colours[palette][i] == colour) {
            return i;
        }
    }
    return 0; // not reached: callers ask for colours the palette holds
}

// A colour's critical count is the number of sets containing it that this palette alone holds,
// hence the number that open if the colour goes. The palette must hold the whole set when this
// runs, or slot_of would give slot 0 for a missing colour.
void mark_critical(cover_run* run, int32_t palette, int32_t set, int32_t delta)
{
    for (int32_t c = 0; c < run->sets->size[set]; ++c) {
        run->state->critical[palette][slot_of(run->state, palette, run->sets->colours[set][c])] += delta;
    }
}

int32_t other_holder(cover_run* run, int32_t set, int32_t except)
{
    for (int32_t q = 0; q < run->k; ++q) {
        if (q != except && holds(run, q, set)) {
            return q;
        }
    }
    return except; // not reached: the count says another holds it
}

void open_set(cover_state* state, int32_t set)
{
    state->open_slot[set] = static_cast<int16_t>(state->open_count);
    state->open[state->open_count++] = static_cast<int16_t>(set);
}

// Moves the last open set into the freed slot, so no search is needed. With open = {5, 8, 2},
// closing 5 puts 2 in slot 0, sets open_slot[2] to 0 and leaves {2, 8}. The set must be open, as
// its open_slot is stale otherwise.
void close_set(cover_state* state, int32_t set)
{
    const int32_t slot = state->open_slot[set];
    const int16_t last = state->open[--state->open_count];
    state->open[slot] = last;
    state->open_slot[last] = static_cast<int16_t>(slot);
}

// The palette must lack the colour and have a free slot. The bit and slot are written before the
// loop because holds and mark_critical read them. Only sets with this colour can become held, so
// the index's list for it is enough.
void add_colour(cover_run* run, int32_t palette, uint16_t colour)
{
    cover_state* state = run->state;
    state->bits[palette][colour >> 6] |= uint64_t{1} << (colour & 63);
    state->colours[palette][state->size[palette]] = colour;
    state->critical[palette][state->size[palette]] = 0;
    ++state->size[palette];
    const colour_index* index = run->index;
    for (int32_t i = index->start[colour]; i < index->start[colour + 1]; ++i) {
        const int32_t set = index->sets[i];
        if (!holds(run, palette, set)) {
            continue;
        }
        const int32_t before = state->holders[set]++;
        // A first holder is the only one, so the set becomes critical here. A second holder ends
        // that for the first, and from the third on there is nothing left to change.
        if (before == 0) {
            close_set(state, set);
            mark_critical(run, palette, set, 1);
        } else if (before == 1) {
            mark_critical(run, other_holder(run, set, palette), set, -1);
        }
    }
}

// Reverses add_colour's counting while the colour is still in the palette: holds must see the sets
// as held and slot_of must find the slot. Only after the loop is the slot given up.
void remove_colour(cover_run* run, int32_t palette, uint16_t colour)
{
    cover_state* state = run->state;
    const colour_index* index = run->index;
    for (int32_t i = index->start[colour]; i < index->start[colour + 1]; ++i) {
        const int32_t set = index->sets[i];
        if (!holds(run, palette, set)) {
            continue;
        }
        const int32_t after = --state->holders[set];
        if (after == 0) {
            mark_critical(run, palette, set, -1);
            open_set(state, set);
        } else if (after == 1) {
            mark_critical(run, other_holder(run, set, palette), set, 1);
        }
    }
    const int32_t slot = slot_of(state, palette, colour);
    const int32_t last = --state->size[palette];
    // The last slot fills the gap, and its critical count has to move with its colour.
    state->colours[palette][slot] = state->colours[palette][last];
    state->critical[palette][slot] = state->critical[palette][last];
    state->bits[palette][colour >> 6] &= ~(uint64_t{1} << (colour & 63));
}

// Two pairs of palette and colour may share a slot, so one can rest because of the other. That
// sways the choice of moves but not whether a packing is correct.
int32_t tabu_slot(int32_t palette, uint16_t colour)
{
    return static_cast<int32_t>((static_cast<uint32_t>(palette) * 4099u + colour) % COVER_TABU_SLOTS);
}

// One palette's move for the open set: the colours to add and to take out,
// and what it gains (sets held) and loses (sets only it held, counted by
// colour).
struct cover_move {
    int32_t palette;
    uint16_t add[PLAN_MOST_COLOURS];
    int32_t add_count;
    uint16_t take[PLAN_MOST_COLOURS];
    int32_t take_count;
    int32_t score;
    bool tabu;
};

bool in_list(const uint16_t* list, int32_t count, uint16_t colour)
{
    return std::find(list, list + count, colour) != list + count;
}

void plan_move(cover_run* run, int32_t set, int32_t palette, int64_t iteration, int32_t* pass, plan_random* random,
               cover_move* move)
{
    const reduced_sets* sets = run->sets;
    cover_state* state = run->state;
    move->palette = palette;
    move->add_count = 0;
    move->take_count = 0;
    move->tabu = false;
    for (int32_t c = 0; c < sets->size[set]; ++c) {
        const uint16_t colour = sets->colours[set][c];
        if (!has(state, palette, colour)) {
            move->add[move->add_count++] = colour;
            move->tabu = move->tabu || state->tabu_until[tabu_slot(palette, colour)] > iteration;
        }
    }
    // Take out the colours outside the set that fewest sets need here.
    const int32_t take = state->size[palette] + move->add_count - sets->capacity;
    int32_t loss = 0;
    // With capacity 15, 14 colours held and 3 to add, take is 2. A set no larger than the capacity
    // leaves enough candidates, since only its own colours are kept out of the list.
    if (take > 0) {
        int32_t candidates[PLAN_MOST_COLOURS];
        uint32_t keys[PLAN_MOST_COLOURS];
        int32_t count = 0;
        for (int32_t i = 0; i < state->size[palette]; ++i) {
            if (!in_list(sets->colours[set], sets->size[set], state->colours[palette][i])) {
                candidates[count] = i;
                // The critical count sits above 20 random bits, so it decides and the random part
                // only breaks ties: a count of 3 gives keys from 3145728, all below the 4194304
                // where 4 starts. The cap at 4095 keeps the shifted value within 32 bits.
                keys[count] = static_cast<uint32_t>(std::min(state->critical[palette][i], 4095)) << 20 |
                              random_below(random, 1u << 20);
                ++count;
            }
        }
        for (int32_t n = 0; n < take; ++n) {
            int32_t least = n;
            for (int32_t i = n + 1; i < count; ++i) {
                if (keys[i] < keys[least]) {
                    least = i;
                }
            }
            std::swap(keys[n], keys[least]);
            std::swap(candidates[n], candidates[least]);
            move->take[move->take_count++] = state->colours[palette][candidates[n]];
            // A set held here alone that contains two of the taken colours counts twice, so loss
            // is an upper bound on the sets that open.
            loss += state->critical[palette][candidates[n]];
        }
    }
    // The open sets the palette holds after the move: they hold an added colour.
    ++*pass;
    int32_t gain = 0;
    const colour_index* index = run->index;
    for (int32_t a = 0; a < move->add_count; ++a) {
        for (int32_t i = index->start[move->add[a]]; i < index->start[move->add[a] + 1]; ++i) {
            const int32_t other = index->sets[i];
            // Sets held somewhere already gain nothing. The stamp skips a set already met through
            // another added colour; pass rises before each scan, so older stamps, the initial 0
            // among them, do not match.
            if (state->holders[other] != 0 || state->stamp[other] == *pass) {
                continue;
            }
            state->stamp[other] = *pass;
            ++run->budget->used;
            bool held = true;
            for (int32_t c = 0; c < sets->size[other] && held; ++c) {
                const uint16_t colour = sets->colours[other][c];
                held = in_list(move->add, move->add_count, colour) ||
                       (has(state, palette, colour) && !in_list(move->take, move->take_count, colour));
            }
            gain += held;
        }
    }
    move->score = gain - loss;
}

} // namespace

bool cover_search(const reduced_sets* sets, const colour_index* index, int32_t k, const set_packing* start,
                  int32_t victim, plan_random* random, step_budget* budget, cover_state* state, set_packing* packing)
{
    if (k < 1 || k > PLAN_SEARCH_PALETTES || start->palette_count < k) {
        return false;
    }
    cover_run run{sets, index, state, budget, k};
    const int32_t words = (sets->value_count + 63) / 64;
    for (int32_t p = 0; p < k; ++p) {
        std::fill(state->bits[p], state->bits[p] + words, 0);
        state->size[p] = 0;
    }
    state->open_count = 0;
    // All sets start open, and add_colour then closes those the rebuilt palettes hold, even a set
    // whose own palette was dissolved.
    for (int32_t s = 0; s < sets->count; ++s) {
        state->holders[s] = 0;
        state->stamp[s] = 0;
        open_set(state, s);
    }
    std::fill(state->tabu_until, state->tabu_until + COVER_TABU_SLOTS, 0);
    // The start's palettes but the victim (those past k dissolved too).
    for (int32_t s = 0; s < sets->count; ++s) {
        int32_t p = start->set_palette[s];
        if (p == victim) {
            continue;
        }
        // Palettes above the victim move down to close the gap: with victim 2, palette 3 becomes
        // 2.
        if (victim >= 0 && p > victim) {
            --p;
        }
        if (p < 0 || p >= k) {
            continue;
        }
        for (int32_t c = 0; c < sets->size[s]; ++c) {
            if (!has(state, p, sets->colours[s][c])) {
                add_colour(&run, p, sets->colours[s][c]);
            }
        }
    }
    int32_t pass = 0;
    int32_t least_open = state->open_count;
    for (int64_t iteration = 1; state->open_count > 0 && steps_left(budget); ++iteration) {
        const int32_t set = state->open[random_below(random, static_cast<uint32_t>(state->open_count))];
        // The palettes that miss fewest of its colours, up to four of them.
        int32_t nearest[PLAN_SEARCH_PALETTES];
        int32_t nearest_count = 0;
        int32_t fewest = PLAN_MOST_COLOURS + 1;
        for (int32_t p = 0; p < k; ++p) {
            int32_t missing = 0;
            for (int32_t c = 0; c < sets->size[set]; ++c) {
                missing += !has(state, p, sets->colours[set][c]);
            }
            if (missing < fewest) {
                fewest = missing;
                nearest_count = 0;
            }
            if (missing == fewest) {
                nearest[nearest_count++] = p;
            }
        }
        budget->used += k;
        for (int32_t i = 0; i < nearest_count && i < 4; ++i) {
            std::swap(
                nearest[i],
                nearest[i + static_cast<int32_t>(random_below(random, static_cast<uint32_t>(nearest_count - i)))]);
        }
        cover_move best_move{};
        cover_move trial_move{};
        best_move.palette = -1;
        bool best_allowed = false;
        for (int32_t i = 0; i < nearest_count && i < 4; ++i) {
            plan_move(&run, set, nearest[i], iteration, &pass, random, &trial_move);
            // A tabu move is still allowed when it promises fewer open sets than reached so far:
            // with 6 open, a score of 3 and least_open at 4, 6 - 3 = 3 passes.
            const bool allowed = !trial_move.tabu || state->open_count - trial_move.score < least_open;
            // Allowed moves beat tabu ones, then the higher score wins. If all are tabu the best
            // of them is made anyway, so the search keeps moving.
            if (best_move.palette < 0 || (allowed && !best_allowed) ||
                (allowed == best_allowed && trial_move.score > best_move.score)) {
                best_move = trial_move;
                best_allowed = allowed;
            }
        }
        // Colours go out before others come in, so the palette does not pass the capacity in
        // between.
        for (int32_t t = 0; t < best_move.take_count; ++t) {
            remove_colour(&run, best_move.palette, best_move.take[t]);
            // With a draw of 0 at iteration 10 the slot reads 14. plan_move tests for greater than
            // the iteration, so the colour rests through 13 and may return at 14.
            state->tabu_until[tabu_slot(best_move.palette, best_move.take[t])] =
                iteration + 4 + static_cast<int64_t>(random_below(random, 8));
        }
        for (int32_t a = 0; a < best_move.add_count; ++a) {
            add_colour(&run, best_move.palette, best_move.add[a]);
        }
        least_open = std::min(least_open, state->open_count);
    }
    if (state->open_count > 0) {
        return false;
    }
    // No set is open here, so one that palettes 0 to k - 2 do not hold must be in k - 1, which
    // needs no test.
    for (int32_t s = 0; s < sets->count; ++s) {
        int32_t p = 0;
        while (p < k - 1 && !holds(&run, p, s)) {
            ++p;
        }
        packing->set_palette[s] = static_cast<int16_t>(p);
    }
    packing->palette_count = k;
    return true;
}
