// Small packs whose fewest palettes are known: by hand, and by an exhaustive
// search over every partition of a few random sets.
#include "plan_support.h"

#include "palettes/colour_sets.h"
#include "palettes/first_fit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

// One fixture: best is the fewest palettes that hold all the sets at this capacity, and name
// labels a failure in the trace.
struct known_pack {
    const char* name;
    int32_t capacity;
    std::vector<colour_list> sets;
    int32_t best;
};

// Two hidden palettes of 15 colours, 1-15 and 16-30. The large sets from
// different hidden palettes fit one palette together (8 + 7 = 15), which
// first fit in decreasing size takes, leaving the chains of pairs to need
// two more palettes.
known_pack lure_pack()
{
    // Handled well, {1..7} and its chain fill one palette, {16..23} and its chain the other, which
    // gives the best count of 2.
    known_pack pack{"large sets lure first fit", 15, {}, 2};
    pack.sets.push_back({16, 17, 18, 19, 20, 21, 22, 23});
    pack.sets.push_back({1, 2, 3, 4, 5, 6, 7});
    // Eight pairs, {7, 8} to {14, 15}, tie the colours 8 to 15 to the set of 7: 7 + 8 = 15, a full
    // palette.
    for (uint16_t c = 7; c < 15; ++c) {
        pack.sets.push_back({c, static_cast<uint16_t>(c + 1)});
    }
    // Seven pairs, {23, 24} to {29, 30}, do the same for the set of 8: 8 + 7 = 15.
    for (uint16_t c = 23; c < 30; ++c) {
        pack.sets.push_back({c, static_cast<uint16_t>(c + 1)});
    }
    return pack;
}

std::vector<known_pack> known_packs()
{
    // Some of the counts by hand: no sets need no palette, yet one empty set needs 1. The
    // four-cycle has 4 colours for a capacity of 3, so 2 palettes, {1, 2, 3} and {1, 3, 4}. In the
    // mono pack two sets fill a palette each and {0, 7} straddles them, so it takes a third, while
    // {1, 2} adds nothing. In the 2bpp pack the first three sets share three colours and the last
    // two share a second palette.
    std::vector<known_pack> packs = {
        {"no sets", 15, {}, 0},
        {"one empty set (a tile of colour zero)", 15, {{}}, 1},
        {"one full set", 3, {{1, 2, 3}}, 1},
        {"two sets that overflow together", 3, {{1, 2}, {3, 4}}, 2},
        {"four pairs over four colours", 4, {{1, 2}, {3, 4}, {1, 3}, {2, 4}}, 1},
        {"four-cycle of pairs, capacity 3", 3, {{1, 2}, {2, 3}, {3, 4}, {4, 1}}, 2},
        // Each palette of 3 colours covers at most 2 of the cycle's 5 pairs.
        {"five-cycle of pairs, capacity 3", 3, {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 1}}, 3},
        {"five disjoint sets of 8", 15,
         {{1, 2, 3, 4, 5, 6, 7, 8},
          {11, 12, 13, 14, 15, 16, 17, 18},
          {21, 22, 23, 24, 25, 26, 27, 28},
          {31, 32, 33, 34, 35, 36, 37, 38},
          {41, 42, 43, 44, 45, 46, 47, 48}},
         5},
        {"subsets and repeats add nothing", 4, {{1, 2, 3, 4}, {1, 2}, {2, 3, 4}, {1, 2}, {4}, {}}, 1},
        {"mono opaque: four shades a palette", 4, {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 7}, {1, 2}}, 3},
        {"2bpp colour: three colours a palette", 3,
         {{0x00F, 0x0F0}, {0x0F0, 0xF00}, {0x00F, 0xF00}, {0xFFF, 0x888}, {0x888}}, 2},
        lure_pack(),
    };
    return packs;
}

TEST(plan_known_best, every_pack_gets_its_best_count_and_a_valid_plan)
{
    for (const known_pack& pack : known_packs()) {
        SCOPED_TRACE(pack.name);
        planned run = run_plan(make_sets(pack.sets), pack.capacity);
        EXPECT_EQ(run.plan->status, plan_fits);
        EXPECT_TRUE(run.plan->fits);
        EXPECT_EQ(run.plan->palette_count, pack.best);
        // plan_faults ties proven_best to the bound being equal to the count, so together these
        // checks require the lower bound to reach the best count too.
        EXPECT_TRUE(run.plan->proven_best);
        EXPECT_LE(run.plan->lower_bound, pack.best);
        EXPECT_EQ(plan_faults(run, pack.capacity), "");
    }
}

TEST(plan_known_best, the_lure_defeats_first_fit_decreasing)
{
    // The fixture is only worth its place if greedy packing fails on it.
    known_pack pack = lure_pack();
    std::vector<colour_set> sets = make_sets(pack.sets);
    auto workspace = std::make_unique<plan_workspace>();
    plan_request request{sets.data(), static_cast<int32_t>(sets.size()), 15, 16, 3};
    // The packing below reads the reduced sets in the workspace, so the test cannot go on if the
    // reduction fails.
    ASSERT_TRUE(reduce_colour_sets(&request, &workspace->sets));
    int16_t* order = workspace->first_fit.order;
    // The sets are packed in the order the reduction left them, and their number is taken from the
    // reduced sets, not from the input.
    for (int32_t s = 0; s < workspace->sets.count; ++s) {
        order[s] = static_cast<int16_t>(s);
    }
    step_budget budget{0, 1 << 30};
    // Both placement rules must end one palette above the best of 2. Once {1..7} and {16..23}
    // share a full palette, the chains still span 7 to 15 and 23 to 30, which is 9 + 8 = 17
    // colours and too many for one more palette of 15.
    for (bool best_fit : {false, true}) {
        EXPECT_EQ(fit_in_order(&workspace->sets, order, best_fit, &workspace->first_fit, &workspace->trial, &budget), 3);
    }
}

TEST(plan_known_best, shuffled_input_gives_the_same_palettes)
{
    for (const known_pack& pack : known_packs()) {
        SCOPED_TRACE(pack.name);
        const std::vector<colour_set> sets = make_sets(pack.sets);
        planned first = run_plan(sets, pack.capacity);
        for (uint32_t seed = 1; seed <= 5; ++seed) {
            // set_palette follows the input order, so it is not compared between runs; plan_faults
            // checks it against each run's own sets.
            planned other = run_plan(shuffled(sets, seed), pack.capacity);
            EXPECT_EQ(other.plan->palette_count, first.plan->palette_count);
            EXPECT_EQ(other.plan->lower_bound, first.plan->lower_bound);
            EXPECT_EQ(plan_palettes_of(*other.plan), plan_palettes_of(*first.plan));
            EXPECT_EQ(plan_faults(other, pack.capacity), "");
        }
    }
}

TEST(plan_known_best, palettes_come_in_the_documented_order)
{
    // Hidden palettes {9, 10}, {1, 2}, {5, 6} (capacity 2): palettes by their
    // smallest colour, colours ascending, whatever the input order.
    planned run = run_plan(make_sets({{10, 9}, {6}, {2, 1}, {5, 6}}), 2);
    ASSERT_EQ(run.plan->palette_count, 3);
    EXPECT_EQ(plan_palettes_of(*run.plan), (std::vector<colour_list>{{1, 2}, {5, 6}, {9, 10}}));
    // Entries follow the input order: {10, 9} is in palette 2, {6} in 1, {2, 1} in 0 and {5, 6} in
    // 1.
    EXPECT_EQ(std::vector<int16_t>(run.plan->set_palette, run.plan->set_palette + 4),
              (std::vector<int16_t>{2, 1, 0, 1}));
}

TEST(plan_known_best, random_small_packs_match_an_exhaustive_search)
{
    std::mt19937 random(20);
    for (int32_t round = 0; round < 150; ++round) {
        const int32_t capacity = 3 + static_cast<int32_t>(random() % 5);
        // There is at least one colour more than a palette holds, so a pack may need several
        // palettes, and the loop that draws distinct colours can always finish.
        const int32_t colours = capacity + 1 + static_cast<int32_t>(random() % 8);
        // Three to nine sets keep the search over all partitions short.
        const int32_t set_count = 3 + static_cast<int32_t>(random() % 7);
        std::vector<colour_list> lists;
        for (int32_t s = 0; s < set_count; ++s) {
            colour_list list;
            // No set exceeds the capacity, which exhaustive_best takes for granted: it opens a
            // palette for a set without checking its size.
            const int32_t size = 1 + static_cast<int32_t>(random() % static_cast<uint32_t>(capacity));
            while (static_cast<int32_t>(list.size()) < size) {
                const uint16_t colour = static_cast<uint16_t>(1 + random() % static_cast<uint32_t>(colours));
                if (std::find(list.begin(), list.end(), colour) == list.end()) {
                    list.push_back(colour);
                }
            }
            // exhaustive_best merges lists with std::set_union, which needs them ascending.
            std::sort(list.begin(), list.end());
            lists.push_back(list);
        }
        SCOPED_TRACE("round " + std::to_string(round));
        const int32_t best = exhaustive_best(lists, capacity);
        planned run = run_plan(make_sets(lists), capacity);
        EXPECT_EQ(run.plan->palette_count, best);
        EXPECT_LE(run.plan->lower_bound, best);
        EXPECT_TRUE(run.plan->proven_best); // a few sets: the exact search decides
        EXPECT_EQ(plan_faults(run, capacity), "");
    }
}

} // namespace
