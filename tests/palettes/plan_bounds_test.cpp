// The lower bounds on their own, where each is the one that proves the count.
#include "palettes/colour_sets.h"
#include "palettes/plan_bounds.h"

#include "plan_support.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct bounds {
    int32_t colours;
    int32_t conflicts;
};

bounds bounds_of(const std::vector<colour_list>& lists, int32_t capacity)
{
    std::vector<colour_set> sets = make_sets(lists);
    auto workspace = std::make_unique<plan_workspace>();
    plan_request request{sets.data(), static_cast<int32_t>(sets.size()), capacity, 16, 3};
    EXPECT_TRUE(reduce_colour_sets(&request, &workspace->sets));
    plan_random random{1};
    step_budget budget{0, 1000000};
    return {colour_bound(&workspace->sets), conflict_bound(&workspace->sets, &random, &budget)};
}

TEST(plan_bounds, colours_over_capacity)
{
    // 31 colours in singles, capacity 15: 3 palettes.
    std::vector<colour_list> singles;
    for (uint16_t c = 1; c <= 31; ++c) {
        singles.push_back({c});
    }
    EXPECT_EQ(bounds_of(singles, 15).colours, 3);
    EXPECT_EQ(bounds_of({{}}, 15).colours, 1); // a tile of colour zero alone still needs a palette
}

TEST(plan_bounds, sets_that_pairwise_overflow)
{
    // Five sets of 8 colours, pairwise disjoint: 40 colours would fit 3
    // palettes, but no two sets share one.
    std::vector<colour_list> lists;
    for (uint16_t s = 0; s < 5; ++s) {
        colour_list list;
        for (uint16_t c = 0; c < 8; ++c) {
            list.push_back(static_cast<uint16_t>(1 + s * 8 + c));
        }
        lists.push_back(list);
    }
    const bounds found = bounds_of(lists, 15);
    EXPECT_EQ(found.colours, 3);
    EXPECT_EQ(found.conflicts, 5);
}

TEST(plan_bounds, a_colour_the_conflicting_sets_share_costs_its_slots)
{
    // Three sets of 9 colours sharing colour 100 pairwise overflow (17 > 15),
    // and 20 single colours: 45 colours fill 3 palettes exactly, but colour
    // 100 must sit in all three, so 4 are needed. Colours alone say 3, the
    // three sets alone say 3.
    std::vector<colour_list> lists;
    for (uint16_t s = 0; s < 3; ++s) {
        colour_list list{100};
        for (uint16_t c = 0; c < 8; ++c) {
            list.insert(list.begin(), static_cast<uint16_t>(1 + s * 8 + c));
        }
        std::sort(list.begin(), list.end());
        lists.push_back(list);
    }
    for (uint16_t c = 0; c < 20; ++c) {
        lists.push_back({static_cast<uint16_t>(200 + c)});
    }
    const bounds found = bounds_of(lists, 15);
    EXPECT_EQ(found.colours, 3);
    EXPECT_EQ(found.conflicts, 4);
    planned run = run_plan(make_sets(lists), 15);
    EXPECT_EQ(run.plan->palette_count, 4);
    EXPECT_TRUE(run.plan->proven_best);
}

} // namespace
