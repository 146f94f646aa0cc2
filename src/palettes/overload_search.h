// The overload search: every set in one of k palettes, palettes allowed to
// hold more colours than capacity; moving one set at a time (the best move
// out of an overloaded palette, a moved set resting for a while: tabu), and
// restarts, until no palette is over capacity or the steps run out.
#pragma once

#include "palettes/plan_random.h"
#include "palettes/plan_workspace.h"

struct overload_result {
    bool found;         // a packing into k palettes within capacity
    int32_t least_over; // the fewest colours over capacity, summed over palettes, seen
};

// Searches for a packing of the reduced sets into k palettes (1 to
// PLAN_SEARCH_PALETTES). start: a packing to begin from (null to build
// each start from a seeded order): when it has more than k palettes, each
// start dissolves one of them (the one with the fewest sets first, then
// each in turn, then at random, every other start built afresh) and those
// left over k, their sets placed where they add the least overload. On
// success, packing holds the result; in any case least holds the state
// with the fewest colours over capacity seen.
overload_result overload_search(const reduced_sets* sets, int32_t k, const set_packing* start, plan_random* random,
                                step_budget* budget, overload_state* state, set_packing* packing, set_packing* least);

// From a packing into k palettes that may be over capacity: takes sets out
// of each overloaded palette (the one whose leaving frees most colours
// first, then the smaller, then the lower numbered) until it fits, then
// puts back those that fit somewhere now; the palette of the rest becomes
// -1. Returns the colours the palettes were over capacity.
int32_t shed_overload(const reduced_sets* sets, int32_t k, overload_state* state, set_packing* packing);
