// Covers and the bounds that prove them: every pair or triple of v colours a
// tile (known fewest palettes: the Schönheim bound, met by covering designs),
// tiles that pairwise fit no palette, and efforts that nest.
#include "plan_support.h"

#include "palettes/colour_sets.h"
#include "palettes/cover_bounds.h"
#include "palettes/plan_bounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <random>
#include <set>

namespace {

// The Schönheim bound on covering every t-subset of v points with blocks of
// k: ceil(v/k * ceil((v-1)/(k-1) * ...)), innermost first.
int32_t schoenheim(int32_t v, int32_t k, int32_t t)
{
    int32_t bound = 1;
    for (int32_t level = t - 1; level >= 0; --level) {
        bound = ((v - level) * bound + (k - level) - 1) / (k - level);
    }
    return bound;
}

struct cover_case {
    int32_t v;
    int32_t t;
    int32_t best; // the covering number C(v, 15, t)
};

// Covering numbers met by a design (each equal to the Schönheim bound):
// pairs of 16-22 in 3 (a triangle), of 25 in 4, of 30 in 6 (a 2-(6,3,2)
// design), of 35 in 7 (the Fano plane), of 45 in 12 (the affine plane of
// order 3); triples of 16-20 in 4, of 21 in 5.
const cover_case COVERS[] = {
    {16, 2, 3}, {22, 2, 3}, {25, 2, 4}, {30, 2, 6}, {35, 2, 7}, {45, 2, 12},
    {16, 3, 4}, {19, 3, 4}, {21, 3, 5},
};

TEST(plan_covers, every_pair_or_triple_gets_its_covering_number_at_every_effort)
{
    for (const cover_case& c : COVERS) {
        ASSERT_EQ(schoenheim(c.v, 15, c.t), c.best);
        const std::vector<colour_set> sets = make_sets(every_subset(c.v, c.t, 100));
        for (int32_t effort : {1, 3}) {
            SCOPED_TRACE("v " + std::to_string(c.v) + ", t " + std::to_string(c.t) + ", effort " +
                         std::to_string(effort));
            planned run = run_plan(sets, 15, 16, effort);
            EXPECT_EQ(run.plan->status, plan_fits);
            EXPECT_EQ(run.plan->palette_count, c.best);
            EXPECT_EQ(run.plan->lower_bound, c.best);
            EXPECT_TRUE(run.plan->proven_best);
            EXPECT_EQ(plan_faults(run, 15), "");
        }
    }
}

// Every t-subset of v colours, and beside them up to `extra` tiles of 3 to 5
// (or 4 to 5) colours on disjoint colours drawn at random: a blown-up design
// whose points are runs of colours holds them, so the covering number
// stays the fewest.
std::vector<colour_set> cover_with_larger_tiles(int32_t v, int32_t t, int32_t extra, uint32_t seed)
{
    std::vector<colour_list> lists = every_subset(v, t, 100);
    std::mt19937 random(seed);
    std::vector<uint16_t> colours;
    for (int32_t c = 0; c < v; ++c) {
        colours.push_back(static_cast<uint16_t>(100 + c));
    }
    std::shuffle(colours.begin(), colours.end(), random);
    size_t next = 0;
    for (int32_t e = 0; e < extra; ++e) {
        const size_t size = static_cast<size_t>(t + 1) + random() % static_cast<uint32_t>(5 - t);
        if (next + size > colours.size()) {
            break;
        }
        colour_list list(colours.begin() + static_cast<std::ptrdiff_t>(next),
                         colours.begin() + static_cast<std::ptrdiff_t>(next + size));
        std::sort(list.begin(), list.end());
        lists.push_back(list);
        next += size;
    }
    return make_sets(lists);
}

TEST(plan_covers, larger_tiles_beside_a_cover_keep_its_covering_number)
{
    for (uint32_t seed = 1; seed <= 3; ++seed) {
        for (const cover_case& c : {cover_case{35, 2, 7}, cover_case{45, 2, 12}, cover_case{19, 3, 4}}) {
            SCOPED_TRACE("v " + std::to_string(c.v) + ", t " + std::to_string(c.t) + ", seed " + std::to_string(seed));
            planned run = run_plan(cover_with_larger_tiles(c.v, c.t, 6, seed), 15, 16, 1);
            EXPECT_EQ(run.plan->palette_count, c.best);
            EXPECT_TRUE(run.plan->proven_best);
            EXPECT_EQ(plan_faults(run, 15), "");
        }
    }
}

TEST(plan_covers, a_cover_in_any_order_gives_the_same_palettes)
{
    const std::vector<colour_set> sets = make_sets(every_subset(45, 2, 7));
    planned first = run_plan(sets, 15);
    ASSERT_EQ(first.plan->palette_count, 12);
    for (uint32_t seed = 1; seed <= 3; ++seed) {
        planned other = run_plan(shuffled(sets, seed), 15);
        EXPECT_EQ(plan_palettes_of(*other.plan), plan_palettes_of(*first.plan));
        EXPECT_EQ(plan_faults(other, 15), "");
    }
}

TEST(plan_covers, the_covering_bound_is_schoenheims_on_covers)
{
    auto workspace = std::make_unique<plan_workspace>();
    auto bound_of = [&](const std::vector<colour_list>& lists, int32_t capacity) {
        std::vector<colour_set> sets = make_sets(lists);
        plan_request request{sets.data(), static_cast<int32_t>(sets.size()), capacity, 16, 3};
        EXPECT_TRUE(reduce_colour_sets(&request, &workspace->sets));
        index_colour_sets(&workspace->sets, &workspace->index);
        step_budget budget{0, int64_t{1} << 40};
        return covering_bound(&workspace->sets, &workspace->index, &budget);
    };
    for (int32_t v = 2; v <= 45; ++v) {
        EXPECT_EQ(bound_of(every_subset(v, 2), 15), schoenheim(v, 15, 2)) << "pairs of " << v;
    }
    for (int32_t v = 3; v <= 24; ++v) {
        EXPECT_EQ(bound_of(every_subset(v, 3), 15), schoenheim(v, 15, 3)) << "triples of " << v;
    }
    // Capacity 3 (2bpp): pairs of 7 colours need the Fano plane's 7 lines.
    EXPECT_EQ(bound_of(every_subset(7, 2), 3), 7);
    planned fano = run_plan(make_sets(every_subset(7, 2)), 3);
    EXPECT_EQ(fano.plan->palette_count, 7);
    EXPECT_TRUE(fano.plan->proven_best);
}

TEST(plan_covers, the_bounds_never_pass_the_fewest_palettes)
{
    std::mt19937 random(26);
    auto workspace = std::make_unique<plan_workspace>();
    for (int32_t round = 0; round < 200; ++round) {
        const int32_t capacity = 2 + static_cast<int32_t>(random() % 5);
        const int32_t colours = capacity + 1 + static_cast<int32_t>(random() % 7);
        const int32_t set_count = 3 + static_cast<int32_t>(random() % 7);
        std::vector<colour_list> lists;
        for (int32_t s = 0; s < set_count; ++s) {
            std::set<uint16_t> chosen;
            const size_t size = 1 + random() % static_cast<uint32_t>(capacity);
            while (chosen.size() < size) {
                chosen.insert(static_cast<uint16_t>(1 + random() % static_cast<uint32_t>(colours)));
            }
            lists.push_back(colour_list(chosen.begin(), chosen.end()));
        }
        SCOPED_TRACE("round " + std::to_string(round));
        const int32_t best = exhaustive_best(lists, capacity);
        std::vector<colour_set> sets = make_sets(lists);
        plan_request request{sets.data(), static_cast<int32_t>(sets.size()), capacity, 16, 3};
        ASSERT_TRUE(reduce_colour_sets(&request, &workspace->sets));
        index_colour_sets(&workspace->sets, &workspace->index);
        step_budget budget{0, int64_t{1} << 40};
        EXPECT_LE(covering_bound(&workspace->sets, &workspace->index, &budget), best);
        EXPECT_LE(clique_bound(&workspace->sets, &budget, &workspace->clique), best);
    }
}

// Tiles straddling windows of a strip of 115 colours: the first 32 drawn that
// pairwise fit no palette, every fourth refused one kept as a decoy, and each
// colour alone.
std::vector<colour_list> straddling_tiles()
{
    std::mt19937 random(81);
    std::vector<colour_list> decoys;
    std::vector<colour_list> kept;
    for (int32_t tries = 0; kept.size() < 32 && tries < 200000; ++tries) {
        const uint32_t size = 8 + random() % 5;
        const uint32_t start = random() % 115;
        std::set<uint16_t> chosen;
        while (chosen.size() < size) {
            chosen.insert(static_cast<uint16_t>(1 + (start + random() % 30) % 115));
        }
        bool conflicts_with_all = true;
        for (const colour_list& other : kept) {
            std::set<uint16_t> both(other.begin(), other.end());
            both.insert(chosen.begin(), chosen.end());
            if (both.size() <= 15) {
                conflicts_with_all = false;
                break;
            }
        }
        if (conflicts_with_all) {
            kept.push_back(colour_list(chosen.begin(), chosen.end()));
        } else if (random() % 4 == 0) {
            decoys.push_back(colour_list(chosen.begin(), chosen.end()));
        }
    }
    std::vector<colour_list> lists = decoys;
    lists.insert(lists.end(), kept.begin(), kept.end());
    for (uint16_t c = 1; c <= 115; ++c) {
        lists.push_back({c});
    }
    return lists;
}

TEST(plan_covers, tiles_that_pairwise_fit_no_palette_each_need_one)
{
    const std::vector<colour_list> lists = straddling_tiles();
    std::vector<colour_set> sets = make_sets(lists);
    auto workspace = std::make_unique<plan_workspace>();
    plan_request request{sets.data(), static_cast<int32_t>(sets.size()), 15, 16, 3};
    ASSERT_TRUE(reduce_colour_sets(&request, &workspace->sets));
    step_budget budget{0, 1000000};
    EXPECT_EQ(clique_bound(&workspace->sets, &budget, &workspace->clique), 32);
    for (int32_t effort : {1, 3}) {
        planned run = run_plan(sets, 15, 16, effort);
        EXPECT_EQ(run.plan->status, plan_too_many_palettes);
        EXPECT_EQ(run.plan->lower_bound, 32);
        EXPECT_EQ(run.plan->palette_count, 32);
        EXPECT_TRUE(run.plan->proven_best);
        EXPECT_EQ(plan_faults(run, 15), "");
    }
}

// Tiles of `smallest`..`largest` colours drawn from windows of `window`
// colours on a ring of `colours`: neighbouring tiles share colours, as in a
// gradient, and no best is known.
std::vector<colour_set> window_tiles(uint32_t seed, int32_t tiles, uint32_t colours, uint32_t window,
                                     uint32_t smallest, uint32_t largest)
{
    std::mt19937 random(seed);
    std::vector<colour_list> lists;
    for (int32_t t = 0; t < tiles; ++t) {
        const uint32_t start = random() % colours;
        const uint32_t size = smallest + random() % (largest - smallest + 1);
        std::set<uint16_t> chosen;
        for (uint32_t i = 0; i < size; ++i) {
            chosen.insert(static_cast<uint16_t>(1 + (start + random() % window) % colours));
        }
        lists.push_back(colour_list(chosen.begin(), chosen.end()));
    }
    return make_sets(lists);
}

TEST(plan_covers, effort_1_packs_what_effort_3_packs)
{
    // 1,000 tiles over 108 colours: the first stage alone finds 18 palettes,
    // effort 3 finds 16; effort 1 goes on while it does not fit.
    const std::vector<colour_set> sets = window_tiles(4, 1000, 108, 10, 2, 4);
    planned quick = run_plan(sets, 15, 16, 1);
    EXPECT_EQ(quick.plan->status, plan_fits);
    EXPECT_LE(quick.plan->palette_count, 16);
    EXPECT_GT(quick.plan->steps_used, plan_step_budget(1)); // it took more than effort 1's steps
    EXPECT_EQ(plan_faults(quick, 15), "");
}

TEST(plan_covers, a_higher_effort_never_does_worse_and_keeps_the_plan_it_cannot_better)
{
    for (uint32_t seed = 1; seed <= 3; ++seed) {
        // Up to 15 palettes allowed, so that some of them are refused.
        const std::vector<colour_set> sets = window_tiles(seed, 400, 100 + seed * 4, 10, 2, 5);
        planned lower = run_plan(sets, 15, 15, 1);
        for (int32_t effort = 2; effort <= 3; ++effort) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", effort " + std::to_string(effort));
            planned higher = run_plan(sets, 15, 15, effort);
            EXPECT_LE(higher.plan->palette_count, lower.plan->palette_count);
            EXPECT_GE(higher.plan->lower_bound, lower.plan->lower_bound);
            if (higher.plan->palette_count == lower.plan->palette_count && lower.plan->status == plan_fits) {
                EXPECT_EQ(plan_palettes_of(*higher.plan), plan_palettes_of(*lower.plan));
            }
            EXPECT_EQ(plan_faults(higher, 15), "");
            lower = std::move(higher);
        }
    }
}

} // namespace
