// Plans that cannot fit: too many palettes (which sets are left out, the
// colours over), sets larger than a palette, malformed requests.
#include "plan_support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(plan_refusal, more_palettes_than_allowed_names_the_sets_left_out)
{
    // Three disjoint sets of 3 (capacity 3) into 2 palettes: one set stays
    // out, and its 3 colours are the ones over capacity.
    planned run = run_plan(make_sets({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}), 3, 2);
    const palette_plan& plan = *run.plan;
    EXPECT_FALSE(plan.fits);
    EXPECT_EQ(plan.status, plan_too_many_palettes);
    EXPECT_EQ(plan.palette_count, 3);
    EXPECT_EQ(plan.lower_bound, 3);
    EXPECT_EQ(plan.outside_count, 1);
    EXPECT_EQ(plan.colours_over, 3);
    int32_t outside = 0;
    for (int32_t s = 0; s < 3; ++s) {
        if (plan.set_fate[s] == set_outside) {
            ++outside;
            EXPECT_EQ(plan.set_palette[s], -1);
        } else {
            EXPECT_EQ(plan.set_fate[s], set_placed);
            EXPECT_GE(plan.set_palette[s], 0);
            EXPECT_LT(plan.set_palette[s], 2);
        }
    }
    EXPECT_EQ(outside, 1);
}

TEST(plan_refusal, the_sets_left_out_are_the_fewest_that_cost_a_palette)
{
    // Two hidden palettes of 4 fill both palettes allowed; one set of two new
    // colours pushes the pack to 3. Only it is left out, over by 2 colours.
    planned run = run_plan(make_sets({{1, 2}, {3, 4}, {1, 3}, {5, 6, 7}, {8}, {5, 8}, {9, 10}}), 4, 2);
    const palette_plan& plan = *run.plan;
    EXPECT_EQ(plan.status, plan_too_many_palettes);
    EXPECT_EQ(plan.palette_count, 3);
    EXPECT_EQ(plan.outside_count, 1);
    EXPECT_EQ(plan.set_fate[6], set_outside);
    EXPECT_EQ(plan.colours_over, 2);
    EXPECT_EQ(plan_palettes_of(plan), (std::vector<colour_list>{{1, 2, 3, 4}, {5, 6, 7, 8}}));
}

TEST(plan_refusal, a_set_larger_than_a_palette_is_reported_alone)
{
    // Capacity 3 (colour 2bpp): a tile of 4 colours can never fit; the
    // others are still planned.
    planned run = run_plan(make_sets({{1, 2}, {1, 2, 3, 4}, {2, 3}}), 3);
    const palette_plan& plan = *run.plan;
    EXPECT_FALSE(plan.fits);
    EXPECT_EQ(plan.status, plan_set_too_large);
    EXPECT_EQ(plan.too_large_count, 1);
    EXPECT_EQ(plan.set_fate[1], set_too_large);
    EXPECT_EQ(plan.set_palette[1], -1);
    EXPECT_EQ(plan.set_fate[0], set_placed);
    EXPECT_EQ(plan.palette_count, 1);
    EXPECT_EQ(plan.distinct_colours, 4);
}

TEST(plan_refusal, sixteen_colours_in_one_tile_of_a_4bpp_pack)
{
    colour_list all;
    for (uint16_t c = 1; c <= 16; ++c) {
        all.push_back(c);
    }
    planned run = run_plan(make_sets({all}), 15);
    EXPECT_EQ(run.plan->status, plan_set_too_large);
    EXPECT_EQ(run.plan->set_fate[0], set_too_large);
}

TEST(plan_refusal, malformed_requests_are_refused_without_a_plan)
{
    auto workspace = std::make_unique<plan_workspace>();
    auto plan = std::make_unique<palette_plan>();
    std::vector<colour_set> sets = make_sets({{1, 2}});
    colour_set wide = make_set({0x1000});
    colour_set bad_count = make_set({1});
    bad_count.count = 17;
    struct bad_case {
        const char* name;
        plan_request request;
    };
    const bad_case cases[] = {
        {"capacity 0", {sets.data(), 1, 0, 16, 3}},
        {"capacity 17", {sets.data(), 1, 17, 16, 3}},
        {"no palettes allowed", {sets.data(), 1, 15, 0, 3}},
        {"17 palettes allowed", {sets.data(), 1, 15, 17, 3}},
        {"negative set count", {sets.data(), -1, 15, 16, 3}},
        {"too many sets", {sets.data(), PLAN_MOST_SETS + 1, 15, 16, 3}},
        {"sets missing", {nullptr, 1, 15, 16, 3}},
        {"a value of 13 bits", {&wide, 1, 15, 16, 3}},
        {"a set of 17 colours", {&bad_count, 1, 15, 16, 3}},
    };
    for (const bad_case& bad : cases) {
        SCOPED_TRACE(bad.name);
        plan_palettes(&bad.request, plan.get(), workspace.get());
        EXPECT_EQ(plan->status, plan_bad_request);
        EXPECT_FALSE(plan->fits);
    }
}

TEST(plan_refusal, effort_out_of_range_is_taken_as_the_nearest)
{
    EXPECT_EQ(plan_step_budget(0), plan_step_budget(1));
    EXPECT_EQ(plan_step_budget(11), plan_step_budget(10));
    EXPECT_LT(plan_step_budget(3), plan_step_budget(4));
    planned run = run_plan(make_sets({{1, 2}, {3, 4}}), 3, 16, -5);
    EXPECT_EQ(run.plan->status, plan_fits);
    EXPECT_EQ(run.plan->palette_count, 2);
}

} // namespace
