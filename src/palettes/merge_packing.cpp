#include "palettes/merge_packing.h"

#include "palettes/colour_sets.h"

#include <algorithm>

namespace {

// Colours two palettes share, or -1 when their union overflows.
int8_t shared_colours(const merge_state* state, int32_t a, int32_t b, int32_t capacity)
{
    const int32_t missing = list_missing(state->colours[a], state->size[a], state->colours[b], state->size[b]);
    if (state->size[a] + missing > capacity) {
        return -1;
    }
    return static_cast<int8_t>(state->size[b] - missing);
}

// Whether merging a with b beats merging c with d (a < b, c < d): by the
// rule, more colours shared or a larger share of the union in common;
// then the smaller union, then the lower numbers.
bool better_pair(const merge_state* state, int32_t a, int32_t b, int32_t c, int32_t d)
{
    const int32_t shared_ab = state->shared[a][b];
    const int32_t shared_cd = state->shared[c][d];
    const int32_t union_ab = state->size[a] + state->size[b] - shared_ab;
    const int32_t union_cd = state->size[c] + state->size[d] - shared_cd;
    const int32_t score_ab = state->rule == merge_most_shared ? shared_ab : shared_ab * union_cd;
    const int32_t score_cd = state->rule == merge_most_shared ? shared_cd : shared_cd * union_ab;
    if (score_ab != score_cd) {
        return score_ab > score_cd;
    }
    if (union_ab != union_cd) {
        return union_ab < union_cd;
    }
    return a < c || (a == c && b < d);
}

// Whether merging a with b is better than merging a with c (c may be -1).
bool better_partner(const merge_state* state, int32_t a, int32_t b, int32_t c)
{
    if (c < 0) {
        return true;
    }
    return better_pair(state, std::min(a, b), std::max(a, b), std::min(a, c), std::max(a, c));
}

// Recomputes palette a's best later partner.
void find_partner(merge_state* state, int32_t a, int32_t count, step_budget* budget)
{
    state->partner[a] = -1;
    for (int32_t b = a + 1; b < count; ++b) {
        if (state->palette_of[b] == b && state->shared[a][b] >= 0 && better_partner(state, a, b, state->partner[a])) {
            state->partner[a] = static_cast<int16_t>(b);
        }
    }
    budget->used += (count - a) / 16 + 1;
}

// Whether the merge of a with its partner beats that of c with its partner.
bool better_merge(const merge_state* state, int32_t a, int32_t c)
{
    return c < 0 || better_pair(state, a, state->partner[a], c, state->partner[c]);
}

} // namespace

int32_t merge_palettes(const reduced_sets* sets, merge_rule rule, merge_state* state, set_packing* packing,
                       step_budget* budget)
{
    state->rule = rule;
    const int32_t count = sets->count;
    if (count > MERGE_MOST_SETS) {
        return 0;
    }
    for (int32_t s = 0; s < count; ++s) {
        std::copy(sets->colours[s], sets->colours[s] + sets->size[s], state->colours[s]);
        state->size[s] = sets->size[s];
        state->palette_of[s] = static_cast<int16_t>(s);
    }
    for (int32_t a = 0; a < count; ++a) {
        for (int32_t b = a + 1; b < count; ++b) {
            state->shared[a][b] = shared_colours(state, a, b, sets->capacity);
        }
    }
    budget->used += static_cast<int64_t>(count) * count / 2;
    for (int32_t a = 0; a < count; ++a) {
        find_partner(state, a, count, budget);
    }
    int32_t palettes = count;
    while (steps_left(budget)) {
        int32_t best_a = -1;
        for (int32_t a = 0; a < count; ++a) {
            if (state->palette_of[a] == a && state->partner[a] >= 0 && better_merge(state, a, best_a)) {
                best_a = a;
            }
        }
        budget->used += count / 16 + 1;
        if (best_a < 0) {
            break;
        }
        const int32_t best_b = state->partner[best_a];
        // b joins a.
        uint16_t merged[2 * PLAN_MOST_COLOURS];
        const int32_t merged_size = static_cast<int32_t>(
            std::set_union(state->colours[best_a], state->colours[best_a] + state->size[best_a], state->colours[best_b],
                           state->colours[best_b] + state->size[best_b], merged) -
            merged);
        std::copy(merged, merged + merged_size, state->colours[best_a]);
        state->size[best_a] = merged_size;
        state->palette_of[best_b] = static_cast<int16_t>(best_a);
        --palettes;
        for (int32_t c = 0; c < count; ++c) {
            if (c == best_a || state->palette_of[c] != c) {
                continue;
            }
            state->shared[std::min(c, best_a)][std::max(c, best_a)] =
                shared_colours(state, std::min(c, best_a), std::max(c, best_a), sets->capacity);
        }
        budget->used += count;
        // Partners that may have changed: a's own; those of earlier palettes
        // whose partner was a or b, or that now share more with a.
        find_partner(state, best_a, count, budget);
        for (int32_t c = 0; c < best_b; ++c) {
            if (c == best_a || state->palette_of[c] != c) {
                continue;
            }
            if (state->partner[c] == best_a || state->partner[c] == best_b) {
                find_partner(state, c, count, budget);
            } else if (c < best_a && state->shared[c][best_a] >= 0 &&
                       better_partner(state, c, best_a, state->partner[c])) {
                state->partner[c] = static_cast<int16_t>(best_a);
            }
        }
    }
    if (!steps_left(budget)) {
        return 0;
    }
    // Number the palettes left 0 upward; each set follows its chain of merges.
    int16_t number[MERGE_STATE_SETS];
    int16_t next = 0;
    for (int32_t s = 0; s < count; ++s) {
        number[s] = state->palette_of[s] == s ? next++ : static_cast<int16_t>(-1);
    }
    for (int32_t s = 0; s < count; ++s) {
        int32_t root = s;
        while (state->palette_of[root] != root) {
            root = state->palette_of[root];
        }
        packing->set_palette[s] = number[root];
    }
    packing->palette_count = palettes;
    return palettes;
}
