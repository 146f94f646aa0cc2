// Seeded instances built from k hidden disjoint palettes, every colour used:
// k palettes suffice and the colours alone need k, so the plan must find
// exactly k and prove it; the same for the input in any order.
#include "plan_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace {

struct hidden_family {
    const char* name;
    int32_t capacity;
    int32_t tiles;
    int32_t smallest;
    int32_t largest;
};

const hidden_family families[] = {
    {"4bpp, small tiles", 15, 504, 1, 3},
    {"4bpp, mixed tiles", 15, 504, 2, 8},
    {"4bpp, large tiles", 15, 300, 8, 15},
    {"2bpp colour", 3, 200, 1, 3},
    {"mono opaque", 4, 200, 1, 4},
};

TEST(plan_hidden_palettes, finds_and_proves_k_on_seeded_instances)
{
    for (const hidden_family& family : families) {
        for (int32_t k = 2; k <= 16; k += 3) {
            for (uint32_t seed = 1; seed <= 2; ++seed) {
                SCOPED_TRACE(std::string(family.name) + ", k " + std::to_string(k) + ", seed " + std::to_string(seed));
                std::vector<colour_set> sets =
                    hidden_palette_sets(seed, k, family.capacity, family.tiles, family.smallest, family.largest);
                planned run = run_plan(sets, family.capacity);
                EXPECT_EQ(run.plan->palette_count, k);
                EXPECT_EQ(run.plan->lower_bound, k);
                EXPECT_TRUE(run.plan->fits);
                EXPECT_EQ(plan_faults(run, family.capacity), "");
            }
        }
    }
}

TEST(plan_hidden_palettes, the_order_of_the_sets_changes_nothing)
{
    std::vector<colour_set> sets = hidden_palette_sets(7, 9, 15, 504, 2, 6, 0x100);
    planned first = run_plan(sets, 15);
    for (uint32_t seed = 1; seed <= 3; ++seed) {
        planned other = run_plan(shuffled(sets, seed), 15);
        EXPECT_EQ(other.plan->palette_count, first.plan->palette_count);
        EXPECT_EQ(plan_palettes_of(*other.plan), plan_palettes_of(*first.plan));
        EXPECT_EQ(plan_faults(other, 15), "");
    }
}

TEST(plan_hidden_palettes, a_full_screen_with_sixteen_hidden_palettes_fits_exactly)
{
    // 240 colours, 16 palettes: no slot to spare, every palette full.
    std::vector<colour_set> sets = hidden_palette_sets(3, 16, 15, 504, 1, 5);
    planned run = run_plan(sets, 15, 16);
    ASSERT_EQ(run.plan->status, plan_fits);
    EXPECT_EQ(run.plan->palette_count, 16);
    for (int32_t p = 0; p < 16; ++p) {
        EXPECT_EQ(run.plan->colour_count[p], 15);
    }
    EXPECT_EQ(plan_faults(run, 15), "");
}

TEST(plan_hidden_palettes, one_palette_fewer_than_needed_is_refused_with_the_sets_left_out)
{
    std::vector<colour_set> sets = hidden_palette_sets(5, 5, 15, 300, 2, 6);
    planned run = run_plan(sets, 15, 4);
    const palette_plan& plan = *run.plan;
    EXPECT_EQ(plan.status, plan_too_many_palettes);
    EXPECT_EQ(plan.palette_count, 5);
    EXPECT_EQ(plan.lower_bound, 5);
    EXPECT_GT(plan.outside_count, 0);
    // 75 colours into 4 palettes of 15: at least 15 colours over.
    EXPECT_GE(plan.colours_over, 15);
    EXPECT_EQ(plan.packed_palettes, 4);
    // The sets kept are each inside the palette they are given.
    for (size_t s = 0; s < sets.size(); ++s) {
        if (plan.set_fate[s] != set_placed) {
            EXPECT_EQ(plan.set_palette[s], -1);
            continue;
        }
        const int16_t p = plan.set_palette[s];
        ASSERT_GE(p, 0);
        ASSERT_LT(p, 4);
        for (int32_t c = 0; c < sets[s].count; ++c) {
            EXPECT_NE(std::find(plan.colours[p], plan.colours[p] + plan.colour_count[p], sets[s].colours[c]),
                      plan.colours[p] + plan.colour_count[p]);
        }
    }
}

TEST(plan_random_sets, the_work_stays_within_the_step_budget)
{
    // Random pairs and triples over 16 colours, capacity 4: the bounds stay
    // below the answer, so every search runs to its budget.
    std::mt19937 random(17);
    std::vector<colour_list> lists;
    for (int32_t s = 0; s < 60; ++s) {
        colour_list list;
        const size_t size = 2 + random() % 2;
        while (list.size() < size) {
            const uint16_t colour = static_cast<uint16_t>(1 + random() % 16);
            if (std::find(list.begin(), list.end(), colour) == list.end()) {
                list.push_back(colour);
            }
        }
        lists.push_back(list);
    }
    for (int32_t effort : {1, 3}) {
        planned run = run_plan(make_sets(lists), 4, 16, effort);
        EXPECT_LE(run.plan->steps_used, plan_step_budget(effort) * 12 / 10) << "effort " << effort;
        EXPECT_GE(run.plan->steps_used, plan_step_budget(effort) / 2) << "effort " << effort;
        EXPECT_FALSE(run.plan->proven_best);
        EXPECT_EQ(run.plan->status, plan_too_many_palettes);
        EXPECT_EQ(plan_faults(run, 4), "");
    }
}

} // namespace
