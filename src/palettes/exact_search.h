// The exact search: branch and bound over the reduced sets for a packing
// into exactly k palettes (or fewer), bounded by steps. A search that ends
// without one proves that k palettes cannot hold the sets.
//
// Each node takes the open set with the fewest palettes it can go into (a
// set already inside a palette is left there, which never loses a packing:
// palettes only grow along a branch) and tries them, the palette it adds
// fewest colours to first, a new palette last. A branch is cut where the
// colours held by more than one palette exceed the slack, k x capacity
// minus the distinct colours: every colour needs a slot somewhere.
#pragma once

#include "palettes/plan_workspace.h"

enum exact_outcome {
    exact_found,        // packing holds a packing into at most k palettes
    exact_refuted,      // no packing into k palettes exists
    exact_out_of_steps, // undecided
};

// k: 1 to PLAN_MOST_PALETTES.
exact_outcome exact_search(const reduced_sets* sets, int32_t k, step_budget* budget, exact_state* state,
                           set_packing* packing);
