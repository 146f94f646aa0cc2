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

// Marks of the colours of the chosen sets: a colour is marked when its
// stamp equals the current pass's.
struct conflict_marks {
    int32_t stamp[PLAN_MOST_VALUES];
    int32_t pass;
};

// The bound of q chosen sets that pairwise conflict: they lie in q
// different palettes, whose other slots (capacity minus each set's size)
// hold at most that many of the colours outside the chosen sets; the rest
// of those colours need further palettes.
int32_t chosen_bound(const reduced_sets* sets, int32_t chosen, int32_t covered, int32_t free_slots)
{
    const int32_t rest = sets->value_count - covered - free_slots;
    return chosen + (rest > 0 ? (rest + sets->capacity - 1) / sets->capacity : 0);
}

// Greedy from one start: every later set (in the order given) that
// conflicts with all chosen so far joins. Returns the best bound of the
// chosen sets found along the way.
int32_t grow_conflicts(const reduced_sets* sets, const int16_t* order, int32_t start, conflict_marks* marks,
                       step_budget* budget)
{
    int16_t chosen[PLAN_MOST_PALETTES * 4 + 1];
    constexpr int32_t most_chosen = static_cast<int32_t>(sizeof chosen / sizeof chosen[0]);
    ++marks->pass;
    int32_t count = 0;
    int32_t covered = 0;
    int32_t free_slots = 0;
    int32_t best = 0;
    auto choose = [&](int32_t set) {
        chosen[count++] = static_cast<int16_t>(set);
        free_slots += sets->capacity - sets->size[set];
        for (int32_t c = 0; c < sets->size[set]; ++c) {
            int32_t& stamp = marks->stamp[sets->colours[set][c]];
            if (stamp != marks->pass) {
                stamp = marks->pass;
                ++covered;
            }
        }
        best = std::max(best, chosen_bound(sets, count, covered, free_slots));
    };
    choose(order[start]);
    for (int32_t i = 1; i < sets->count && count < most_chosen; ++i) {
        int32_t candidate = order[(start + i) % sets->count];
        bool conflicts_with_all = true;
        for (int32_t c = 0; c < count && conflicts_with_all; ++c) {
            conflicts_with_all = sets_conflict(sets, candidate, chosen[c]);
        }
        budget->used += count;
        if (conflicts_with_all) {
            choose(candidate);
        }
    }
    return best;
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
    conflict_marks marks;
    std::fill(marks.stamp, marks.stamp + sets->value_count, 0);
    marks.pass = 0;
    int32_t best = 1;
    // Canonical order first (largest sets first), from every start while the
    // budget lasts, then shuffled orders.
    for (int32_t start = 0; start < sets->count && steps_left(budget); ++start) {
        best = std::max(best, grow_conflicts(sets, order, start, &marks, budget));
    }
    for (int32_t round = 0; round < 8 && steps_left(budget); ++round) {
        for (int32_t i = sets->count - 1; i > 0; --i) {
            std::swap(order[i], order[random_below(random, static_cast<uint32_t>(i + 1))]);
        }
        best = std::max(best, grow_conflicts(sets, order, 0, &marks, budget));
    }
    return best;
}
