#include "palettes/plan_bounds.h"

#include "palettes/colour_sets.h"

#include <algorithm>

int32_t colour_bound(const reduced_sets* sets)
{
    if (sets->value_count == 0) {
        return sets->request_count > 0 ? 1 : 0;
    }
    return (sets->value_count + sets->capacity - 1) / sets->capacity;
}

bool sets_conflict(const reduced_sets* sets, int32_t a, int32_t b)
{
    return sets->size[a] + list_missing(sets->colours[a], sets->size[a], sets->colours[b], sets->size[b]) >
           sets->capacity;
}

namespace {

// Greedy from one start: every later set (in the order given) that
// conflicts with all chosen so far joins.
int32_t grow_conflicts(const reduced_sets* sets, const int16_t* order, int32_t start, step_budget* budget)
{
    int16_t chosen[PLAN_MOST_PALETTES * 4 + 1];
    constexpr int32_t most_chosen = static_cast<int32_t>(sizeof chosen / sizeof chosen[0]);
    int32_t count = 0;
    chosen[count++] = order[start];
    for (int32_t i = 1; i < sets->count && count < most_chosen; ++i) {
        int32_t candidate = order[(start + i) % sets->count];
        bool conflicts_with_all = true;
        for (int32_t c = 0; c < count && conflicts_with_all; ++c) {
            conflicts_with_all = sets_conflict(sets, candidate, chosen[c]);
        }
        budget->used += count;
        if (conflicts_with_all) {
            chosen[count++] = static_cast<int16_t>(candidate);
        }
    }
    return count;
}

} // namespace

int32_t conflict_bound(const reduced_sets* sets, plan_random* random, step_budget* budget)
{
    if (sets->count == 0) {
        return 0;
    }
    int16_t order[PLAN_MOST_SETS];
    for (int32_t s = 0; s < sets->count; ++s) {
        order[s] = static_cast<int16_t>(s);
    }
    int32_t best = 1;
    // Canonical order first (largest sets first), from every start while the
    // budget lasts, then shuffled orders.
    for (int32_t start = 0; start < sets->count && steps_left(budget); ++start) {
        best = std::max(best, grow_conflicts(sets, order, start, budget));
    }
    for (int32_t round = 0; round < 8 && steps_left(budget); ++round) {
        for (int32_t i = sets->count - 1; i > 0; --i) {
            std::swap(order[i], order[random_below(random, static_cast<uint32_t>(i + 1))]);
        }
        best = std::max(best, grow_conflicts(sets, order, 0, budget));
    }
    return best;
}
