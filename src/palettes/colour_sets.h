// Canonical colour sets: the request's sets checked, sorted and reduced to
// the distinct sets that no other set contains, in an order that depends on
// their contents alone (so the input's order never changes a plan).
#pragma once

#include "palettes/plan_workspace.h"

// Fills sets from the request; false when the request is malformed (counts
// out of range, a value of PLAN_MOST_VALUES or more).
bool reduce_colour_sets(const plan_request* request, reduced_sets* sets);

// Whether the ascending list inner lies within the ascending list outer.
bool list_contains(const uint16_t* outer, int32_t outer_size, const uint16_t* inner, int32_t inner_size);

// The number of elements of the ascending list b that are not in the
// ascending list a.
int32_t list_missing(const uint16_t* a, int32_t a_size, const uint16_t* b, int32_t b_size);

// Sorts a short list in place and drops repeats; returns the new size.
int32_t sort_unique(uint16_t* values, int32_t size);
