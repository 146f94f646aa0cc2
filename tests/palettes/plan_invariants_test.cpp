// Seeded random requests of every shape (capacities of every mode, empty
// and repeated sets, few or many palettes allowed, every effort): whatever
// the outcome, the plan must hold together, and the same sets in reverse
// order must give the same plan.
#include "plan_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace {

// The refusal's packing: palettes within capacity and within the palettes
// allowed; each placed set inside its palette, each set left out in none.
std::string refusal_faults(const planned& run, int32_t capacity, int32_t most_palettes)
{
    // A refused plan still carries a packing of the sets that were kept, and plan_faults stops
    // before looking at it, so this function checks it.
    const palette_plan& plan = *run.plan;
    std::string faults;
    if (plan.packed_palettes > most_palettes) {
        faults += "more palettes packed than allowed; ";
    }
    // Position p in this list is palette number p of the plan, so a set_palette value indexes it
    // directly.
    const std::vector<colour_list> palettes = plan_palettes_of(plan);
    for (const colour_list& palette : palettes) {
        if (static_cast<int32_t>(palette.size()) > capacity) {
            faults += "a packed palette over capacity; ";
        }
    }
    int32_t outside = 0;
    for (size_t s = 0; s < run.sets.size(); ++s) {
        // std::includes needs ascending ranges and counts repeats: a colour listed twice in a set
        // would have to be twice in the palette. Hence the sorted copy without repeats.
        colour_list colours(run.sets[s].colours, run.sets[s].colours + run.sets[s].count);
        std::sort(colours.begin(), colours.end());
        colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
        // This looks through all the packed palettes, not just the one the plan names, because a
        // set left out must fit in none of them. An empty set is held as soon as one palette
        // exists.
        bool held = false;
        for (const colour_list& palette : palettes) {
            held = held || std::includes(palette.begin(), palette.end(), colours.begin(), colours.end());
        }
        switch (plan.set_fate[s]) {
        case set_placed:
            // The range test comes first: it short-circuits, so palettes is never indexed with -1
            // or with a number past its end.
            if (plan.set_palette[s] < 0 || plan.set_palette[s] >= plan.packed_palettes ||
                !std::includes(palettes[static_cast<size_t>(plan.set_palette[s])].begin(),
                               palettes[static_cast<size_t>(plan.set_palette[s])].end(), colours.begin(),
                               colours.end())) {
                faults += "set " + std::to_string(s) + " placed outside its palette; ";
            }
            break;
        case set_outside:
            ++outside;
            if (held || plan.set_palette[s] != -1) {
                faults += "set " + std::to_string(s) + " left out though a palette holds it; ";
            }
            break;
        case set_too_large:
            // Distinct colours are what count. With capacity 3, a set of 4 different colours is
            // too large, one of 3 is not.
            if (static_cast<int32_t>(colours.size()) <= capacity) {
                faults += "set " + std::to_string(s) + " called too large; ";
            }
            break;
        }
    }
    // Sets that are too large have a fate of their own and are not part of this tally.
    if (outside != plan.outside_count) {
        faults += "outside_count disagrees; ";
    }
    return faults;
}

TEST(plan_invariants, random_requests_of_every_shape_give_sound_plans)
{
    // The fixed seed and plain remainders of its output give the same 60 requests on each run, so
    // a failing round can be repeated.
    std::mt19937 random(2026);
    const int32_t capacities[] = {3, 4, 15};
    for (int32_t round = 0; round < 60; ++round) {
        const int32_t capacity = capacities[random() % 3];
        const int32_t colours = 1 + static_cast<int32_t>(random() % 80);
        const int32_t set_count = static_cast<int32_t>(random() % 120);
        const int32_t most_palettes = 1 + static_cast<int32_t>(random() % 16);
        const int32_t effort = 1 + static_cast<int32_t>(random() % 2);
        std::vector<colour_set> sets;
        for (int32_t s = 0; s < set_count; ++s) {
            colour_set set{};
            // Sizes run from 0 to capacity + 2, capped by PLAN_MOST_COLOURS. Capacity 3 gives 0 to
            // 5, so some sets are empty and some may be too large.
            set.count = static_cast<int32_t>(random() % static_cast<uint32_t>(std::min(PLAN_MOST_COLOURS, capacity + 2) + 1));
            for (int32_t c = 0; c < set.count; ++c) {
                // Multiplying by 53 spreads the colours out and the remainder keeps them below
                // 4096: index 2 gives 106, index 79 gives 4187 and so 91. As 53 is odd, different
                // indices stay different colours.
                set.colours[c] = static_cast<uint16_t>(random() % static_cast<uint32_t>(colours)) * 53 % 4096;
            }
            std::sort(set.colours, set.colours + set.count);
            // Repeated draws are dropped here, so a set may end up smaller than the size drawn for
            // it.
            set.count = static_cast<int32_t>(std::unique(set.colours, set.colours + set.count) - set.colours);
            sets.push_back(set);
            if (random() % 8 == 0) {
                sets.push_back(set); // a repeat
            }
        }
        SCOPED_TRACE("round " + std::to_string(round) + ", capacity " + std::to_string(capacity) + ", " +
                     std::to_string(sets.size()) + " sets, " + std::to_string(most_palettes) + " palettes allowed");
        planned run = run_plan(sets, capacity, most_palettes, effort);
        const palette_plan& plan = *run.plan;
        EXPECT_NE(plan.status, plan_bad_request);
        EXPECT_LE(plan.lower_bound, plan.palette_count);
        EXPECT_EQ(plan.fits, plan.status == plan_fits);
        // Either cause alone refuses the plan: 5 palettes needed with 4 allowed, or a single set
        // above capacity.
        EXPECT_EQ(plan.fits, plan.palette_count <= most_palettes && plan.too_large_count == 0);
        EXPECT_EQ(plan_faults(run, capacity), "");
        if (!plan.fits) {
            EXPECT_EQ(refusal_faults(run, capacity, most_palettes), "");
        }
        // Palettes are compared only when the plan fits; for a refusal the counts, bound and
        // status must agree, but not which sets were kept.
        std::vector<colour_set> reversed(sets.rbegin(), sets.rend());
        planned other = run_plan(reversed, capacity, most_palettes, effort);
        EXPECT_EQ(other.plan->palette_count, plan.palette_count);
        EXPECT_EQ(other.plan->lower_bound, plan.lower_bound);
        EXPECT_EQ(other.plan->status, plan.status);
        if (plan.fits) {
            EXPECT_EQ(plan_palettes_of(*other.plan), plan_palettes_of(plan));
        }
    }
}

} // namespace
