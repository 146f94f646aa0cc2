/*
 * Computes two lower bounds on the number of palettes that a reduced list of colour sets needs.
 * One adds up how many palettes must hold each colour and divides by the slots of a palette; the
 * other looks for sets of which no two fit one palette together, then counts the colours left
 * over. The covering bound reads the index of sets by colour, so that must be filled from the same
 * sets first. Both charge their work to a shared step budget, and when it runs out they settle for
 * a weaker bound.
 */
#include "palettes/cover_bounds.h"

#include "palettes/colour_sets.h"
#include "palettes/plan_bounds.h"

#include <algorithm>

namespace {

// Rounds up, for a of zero or more and b above zero: 7 over 3 gives 9 / 3 = 3.
int32_t ceil_div(int32_t a, int32_t b)
{
    return (a + b - 1) / b;
}

// Palettes of `slots` free colours that the colours of a link need: at least
// one, and their count over the slots.
int32_t link_need(int32_t colours, int32_t slots)
{
    // Even a colour with no partners needs one palette to hold it. The test on slots also keeps a
    // capacity of 1 or 2 from dividing by zero or less.
    if (slots <= 0 || colours <= 0) {
        return 1;
    }
    return std::max(1, ceil_div(colours, slots));
}

} // namespace

// A counting sort into one flat array, where the sets of colour v lie from start[v] up to start[v
// + 1]. Sets {0,1} and {0,2} give starts 0, 2, 3, 4 and the list 0, 1, 0, 1.
void index_colour_sets(const reduced_sets* sets, colour_index* index)
{
    std::fill(index->start, index->start + sets->value_count + 1, 0);
    for (int32_t s = 0; s < sets->count; ++s) {
        for (int32_t c = 0; c < sets->size[s]; ++c) {
            // Counted one place up, so that the running sum leaves in start[v] the number of
            // entries before colour v.
            ++index->start[sets->colours[s][c] + 1];
        }
    }
    for (int32_t v = 0; v < sets->value_count; ++v) {
        index->start[v + 1] += index->start[v];
    }
    // Moving write positions, kept apart so that start is not disturbed.
    int32_t next[PLAN_MOST_VALUES];
    std::copy(index->start, index->start + sets->value_count, next);
    // Sets are visited in ascending order, so each colour's list ascends. The merge in
    // covering_bound depends on that.
    for (int32_t s = 0; s < sets->count; ++s) {
        for (int32_t c = 0; c < sets->size[s]; ++c) {
            index->sets[next[sets->colours[s][c]]++] = static_cast<int16_t>(s);
        }
    }
}

// With capacity 3 and every pair of 7 colours as a set, each colour has 6 partners at 2 to a
// palette and needs 3 palettes. That makes 21 slots in all, or 7 palettes.
int32_t covering_bound(const reduced_sets* sets, const colour_index* index, step_budget* budget)
{
    const int32_t capacity = sets->capacity;
    if (sets->count == 0 || sets->value_count == 0) {
        return sets->count > 0 ? 1 : 0;
    }
    // Stamps mark the partners of x (partner_stamp) and the colours sharing
    // a set with x and y (pair_stamp).
    int32_t partner_stamp[PLAN_MOST_VALUES];
    int32_t pair_stamp[PLAN_MOST_VALUES];
    // No colour or pass number is ever -1, and each pass stamps a new number, so the arrays need
    // no clearing between colours or pairs.
    std::fill(partner_stamp, partner_stamp + sets->value_count, -1);
    std::fill(pair_stamp, pair_stamp + sets->value_count, -1);
    uint16_t partners[PLAN_MOST_VALUES];
    int32_t pair_pass = 0;
    int64_t total = 0;
    for (int32_t x = 0; x < sets->value_count; ++x) {
        const int16_t* holding = index->sets + index->start[x];
        const int32_t degree = index->start[x + 1] - index->start[x];
        int32_t partner_count = 0;
        for (int32_t i = 0; i < degree; ++i) {
            const int32_t s = holding[i];
            for (int32_t c = 0; c < sets->size[s]; ++c) {
                const uint16_t y = sets->colours[s][c];
                if (y != x && partner_stamp[y] != x) {
                    partner_stamp[y] = x;
                    partners[partner_count++] = y;
                }
            }
        }
        budget->used += degree;
        int32_t need = link_need(partner_count, capacity - 1);
        // A third colour needs a capacity of at least 3. Once the budget is spent, the one-level
        // need stands, which can only make the bound lower.
        if (partner_count > 0 && capacity >= 3 && steps_left(budget)) {
            // Two levels deep: the palettes holding x and y, for each partner y.
            int64_t pair_total = 0;
            for (int32_t p = 0; p < partner_count; ++p) {
                const uint16_t y = partners[p];
                const int16_t* with_y = index->sets + index->start[y];
                const int32_t y_degree = index->start[y + 1] - index->start[y];
                ++pair_pass;
                int32_t shared = 0;
                // Both lists ascend: the sets holding both are their meeting.
                for (int32_t i = 0, j = 0; i < degree && j < y_degree;) {
                    if (holding[i] < with_y[j]) {
                        ++i;
                    } else if (with_y[j] < holding[i]) {
                        ++j;
                    } else {
                        const int32_t s = holding[i];
                        for (int32_t c = 0; c < sets->size[s]; ++c) {
                            const uint16_t z = sets->colours[s][c];
                            if (z != x && z != y && pair_stamp[z] != pair_pass) {
                                pair_stamp[z] = pair_pass;
                                ++shared;
                            }
                        }
                        ++i;
                        ++j;
                    }
                }
                budget->used += degree + y_degree;
                // At least 1 for each partner, since x and y share a set and some palette must
                // hold both.
                pair_total += link_need(shared, capacity - 2);
            }
            // A palette holding x has room for capacity - 1 partners, so the sum is divided by
            // that and rounded up: a pair_total of 7 at capacity 4 gives 3.
            need = std::max(need, static_cast<int32_t>((pair_total + capacity - 2) / (capacity - 1)));
        }
        total += need;
    }
    return static_cast<int32_t>((total + capacity - 1) / capacity);
}

namespace {

// What each level of the recursion shares. words is the number of 64-bit words in use in each row
// of bits.
struct clique_search {
    clique_state* state;
    step_budget* budget;
    int32_t words;
};

// Branch and bound (greedy colour classes bound the clique each branch can
// still reach): the candidates of `depth` are state->open[depth].
void expand(clique_search* run, int32_t depth)
{
    clique_state* state = run->state;
    if (depth >= CLIQUE_MOST_DEPTH) {
        return;
    }
    uint64_t* open = state->open[depth];
    int16_t* order = state->order[depth];
    int16_t* colour = state->colour[depth];
    // Greedy colour classes: each class pairwise free of conflicts, so a
    // clique takes at most one of each.
    uint64_t left[CLIQUE_WORDS];
    std::copy(open, open + run->words, left);
    int32_t placed = 0;
    for (int16_t klass = 1;; ++klass) {
        uint64_t free_of[CLIQUE_WORDS];
        std::copy(left, left + run->words, free_of);
        bool any = false;
        for (int32_t w = 0; w < run->words; ++w) {
            // Takes the lowest candidate into the class and strikes out those in conflict with it,
            // which stay in left for a later class. If only 0 and 1 of three candidates conflict,
            // class 1 is 0 and 2, and class 2 is 1.
            while (free_of[w] != 0) {
                const int32_t bit = __builtin_ctzll(free_of[w]);
                const int32_t v = w * 64 + bit;
                any = true;
                order[placed] = static_cast<int16_t>(v);
                colour[placed] = klass;
                ++placed;
                left[w] &= ~(uint64_t{1} << bit);
                for (int32_t u = 0; u < run->words; ++u) {
                    free_of[u] &= ~state->adjacent[v][u];
                }
                // A set is not marked as conflicting with itself, so its own bit must be cleared
                // here or the loop would not end.
                free_of[w] &= ~(uint64_t{1} << bit);
            }
        }
        run->budget->used += run->words;
        if (!any) {
            break;
        }
    }
    run->budget->used += placed;
    for (int32_t i = placed - 1; i >= 0; --i) {
        // Class numbers rise along order, and a clique among the first i + 1 candidates has at
        // most colour[i] members. At depth 2 with class 3 and a best of 5 nothing can improve, nor
        // can any earlier candidate, so the whole level ends.
        if (depth + colour[i] <= state->best_count || !steps_left(run->budget)) {
            return;
        }
        const int32_t v = order[i];
        state->chosen[depth] = static_cast<int16_t>(v);
        uint64_t* next = state->open[depth + 1];
        bool any = false;
        for (int32_t w = 0; w < run->words; ++w) {
            // Only candidates in conflict with v and everything chosen so far go down. Each depth
            // has its own rows, so this level's order and colours survive the call.
            next[w] = open[w] & state->adjacent[v][w];
            any = any || next[w] != 0;
        }
        if (!any || depth + 1 >= CLIQUE_MOST_DEPTH) {
            if (depth + 1 > state->best_count) {
                state->best_count = depth + 1;
                std::copy(state->chosen, state->chosen + depth + 1, state->best);
            }
        } else {
            expand(run, depth + 1);
        }
        // The branch of v is finished. Removing it keeps later branches from repeating its cliques
        // and leaves just the earlier candidates, as the class bound assumes.
        open[v >> 6] &= ~(uint64_t{1} << (v & 63));
    }
}

} // namespace

int32_t clique_bound(const reduced_sets* sets, step_budget* budget, clique_state* state)
{
    const int32_t capacity = sets->capacity;
    state->count = 0;
    state->best_count = 0;
    for (int32_t s = 0; s < sets->count && state->count < CLIQUE_MOST_SETS; ++s) {
        // Two sets of at most half the capacity always fit together, so only larger ones can form
        // a clique among themselves: at capacity 15 that means 8 colours or more. Stopping at
        // CLIQUE_MOST_SETS can miss a clique but not raise the bound wrongly.
        if (sets->size[s] * 2 > capacity) {
            state->set_of[state->count++] = static_cast<int16_t>(s);
        }
    }
    const int32_t words = (state->count + 63) / 64;
    for (int32_t a = 0; a < state->count; ++a) {
        std::fill(state->adjacent[a], state->adjacent[a] + words, 0);
    }
    for (int32_t a = 0; a < state->count; ++a) {
        for (int32_t b = a + 1; b < state->count; ++b) {
            if (sets_conflict(sets, state->set_of[a], state->set_of[b])) {
                // Set in both rows, because the search reads the conflicts of either set from its
                // own row.
                state->adjacent[a][b >> 6] |= uint64_t{1} << (b & 63);
                state->adjacent[b][a >> 6] |= uint64_t{1} << (a & 63);
            }
        }
        budget->used += state->count - a;
    }
    if (state->count > 0) {
        std::fill(state->open[0], state->open[0] + words, 0);
        for (int32_t a = 0; a < state->count; ++a) {
            state->open[0][a >> 6] |= uint64_t{1} << (a & 63);
        }
        clique_search run{state, budget, words};
        expand(&run, 0);
    }
    // One place more than the deepest clique, for the smaller set that may join below.
    int32_t chosen[CLIQUE_MOST_DEPTH + 1];
    int32_t count = state->best_count;
    for (int32_t i = 0; i < count; ++i) {
        // The search works on positions in set_of; from here on the numbers are those of the sets.
        chosen[i] = state->set_of[state->best[i]];
    }
    // One set of at most half the capacity may join (two such never conflict).
    for (int32_t s = 0; s < sets->count && count > 0; ++s) {
        if (sets->size[s] * 2 > capacity) {
            continue;
        }
        bool all = true;
        for (int32_t i = 0; i < count && all; ++i) {
            all = sets_conflict(sets, s, chosen[i]);
        }
        budget->used += count;
        if (all) {
            chosen[count++] = s;
            break;
        }
    }
    // No set is over half the capacity, so all that is known is that any set at all needs a
    // palette.
    if (count == 0) {
        return sets->count > 0 ? 1 : 0;
    }
    // The palettes of the clique hold the colours outside it only in their
    // other slots; the rest need palettes of their own.
    bool seen[PLAN_MOST_VALUES] = {};
    int32_t covered = 0;
    int32_t free_slots = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t s = chosen[i];
        free_slots += capacity - sets->size[s];
        for (int32_t c = 0; c < sets->size[s]; ++c) {
            // A colour shared by several sets of the clique counts once, while each set's empty
            // slots are all added up.
            if (!seen[sets->colours[s][c]]) {
                seen[sets->colours[s][c]] = true;
                ++covered;
            }
        }
    }
    // At capacity 15, three disjoint sets of 10 cover 30 colours and leave 15 slots free. Of 60
    // colours 15 then remain, which need one palette more, 4 in all. Zero or less means the free
    // slots could take the rest.
    const int32_t rest = sets->value_count - covered - free_slots;
    return count + (rest > 0 ? ceil_div(rest, capacity) : 0);
}
