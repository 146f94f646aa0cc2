// Helpers of the palette tests: building requests from lists, running the
// planner with a workspace of its own, checking a plan against its request.
#pragma once

#include "palettes/palette_plan.h"
#include "palettes/plan_workspace.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using colour_list = std::vector<uint16_t>;

colour_set make_set(const colour_list& colours);
std::vector<colour_set> make_sets(const std::vector<colour_list>& lists);

struct planned {
    std::unique_ptr<palette_plan> plan;
    std::vector<colour_set> sets;
};

// Plans the sets with the given capacity, palettes allowed and effort.
planned run_plan(const std::vector<colour_set>& sets, int32_t capacity, int32_t most_palettes = 16,
                 int32_t effort = PLAN_DEFAULT_EFFORT);

// Empty when the plan is a valid one for its sets: every set's colours in its
// palette, every palette within capacity, its colours ascending, palettes in
// the documented order, each set in the lowest palette holding it, the
// bound not above the count; else what is wrong.
std::string plan_faults(const planned& run, int32_t capacity);

// The palettes of a plan as lists, for comparing plans.
std::vector<colour_list> plan_palettes_of(const palette_plan& plan);

// A seeded instance hidden in k disjoint palettes of `capacity` colours
// (values from `first_value`), every colour used: `tiles` sets each drawn
// from one hidden palette with `smallest`..`largest` colours.
std::vector<colour_set> hidden_palette_sets(uint32_t seed, int32_t k, int32_t capacity, int32_t tiles,
                                            int32_t smallest, int32_t largest, uint16_t first_value = 1);

// The same sets in a seeded shuffled order.
std::vector<colour_set> shuffled(std::vector<colour_set> sets, uint32_t seed);

// The fewest palettes by trying every partition of the sets into palettes
// (a few sets only).
int32_t exhaustive_best(const std::vector<colour_list>& sets, int32_t capacity);

// Every t-subset of the colours first, first + 1, ... (v of them) as a set.
std::vector<colour_list> every_subset(int32_t v, int32_t t, uint16_t first = 1);
