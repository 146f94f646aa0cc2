/*
 * Builds inputs for the palette planner, runs it and judges the result independently of the
 * planner's own code. Lists of colours become colour_set values, run_plan hands them to
 * plan_palettes and returns the plan together with the sets it was made from, and plan_faults
 * reads both to describe what does not hold. The generators are driven by a seed, so an instance
 * can be built again. The exhaustive search works on plain lists and never calls the planner,
 * which makes its count usable as a reference.
 */
#include "plan_support.h"

#include <algorithm>
#include <iterator>
#include <random>
#include <sstream>

colour_set make_set(const colour_list& colours)
{
    colour_set set{};
    // The list must be no longer than the set.colours array. Order and repeats are kept as given,
    // so tests can pass unsorted sets.
    set.count = static_cast<int32_t>(colours.size());
    std::copy(colours.begin(), colours.end(), set.colours);
    return set;
}

std::vector<colour_set> make_sets(const std::vector<colour_list>& lists)
{
    std::vector<colour_set> sets;
    for (const auto& list : lists) {
        sets.push_back(make_set(list));
    }
    return sets;
}

planned run_plan(const std::vector<colour_set>& sets, int32_t capacity, int32_t most_palettes, int32_t effort)
{
    // Each run gets a new workspace, released on return, so nothing carries over from one plan to
    // the next.
    auto workspace = std::make_unique<plan_workspace>();
    // The request points into run.sets, the copy that is returned with the plan, so set_fate[s]
    // and set_palette[s] can be matched to sets[s] later.
    planned run{std::make_unique<palette_plan>(), sets};
    plan_request request{run.sets.data(), static_cast<int32_t>(run.sets.size()), capacity, most_palettes, effort};
    plan_palettes(&request, run.plan.get(), workspace.get());
    return run;
}

std::string plan_faults(const planned& run, int32_t capacity)
{
    const palette_plan& plan = *run.plan;
    std::ostringstream faults;
    if (plan.lower_bound > plan.palette_count) {
        faults << "bound " << plan.lower_bound << " above count " << plan.palette_count << "; ";
    }
    if (plan.proven_best != (plan.lower_bound == plan.palette_count)) {
        faults << "proven_best disagrees; ";
    }
    // For a refused plan only the bound and proven_best are checked; the rest assumes that all
    // palettes were packed.
    if (!plan.fits) {
        return faults.str();
    }
    if (plan.packed_palettes != plan.palette_count) {
        faults << "packed " << plan.packed_palettes << " of " << plan.palette_count << " palettes; ";
    }
    const std::vector<colour_list> palettes = plan_palettes_of(plan);
    for (size_t p = 0; p < palettes.size(); ++p) {
        if (static_cast<int32_t>(palettes[p].size()) > capacity) {
            faults << "palette " << p << " over capacity; ";
        }
        // is_sorted lets equal neighbours pass and adjacent_find catches them; together they
        // demand strictly ascending colours.
        if (!std::is_sorted(palettes[p].begin(), palettes[p].end()) ||
            std::adjacent_find(palettes[p].begin(), palettes[p].end()) != palettes[p].end()) {
            faults << "palette " << p << " not ascending; ";
        }
        // Vectors compare element by element, so {1, 2} comes before {5, 6}. The comparison is
        // strict, so two equal palettes are a fault as well.
        if (p > 0 && !(palettes[p - 1] < palettes[p])) {
            faults << "palettes " << p - 1 << " and " << p << " out of order; ";
        }
    }
    for (size_t s = 0; s < run.sets.size(); ++s) {
        colour_list colours(run.sets[s].colours, run.sets[s].colours + run.sets[s].count);
        std::sort(colours.begin(), colours.end());
        colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
        // The search stops at the first palette holding the set, so a set that fits in palettes 1
        // and 3 must be given 1. An empty set belongs in palette 0.
        int32_t lowest = -1;
        for (size_t p = 0; p < palettes.size() && lowest < 0; ++p) {
            if (std::includes(palettes[p].begin(), palettes[p].end(), colours.begin(), colours.end())) {
                lowest = static_cast<int32_t>(p);
            }
        }
        if (plan.set_palette[s] != lowest) {
            faults << "set " << s << " in palette " << plan.set_palette[s] << ", lowest holding it " << lowest
                   << "; ";
        }
    }
    return faults.str();
}

std::vector<colour_list> plan_palettes_of(const palette_plan& plan)
{
    std::vector<colour_list> palettes;
    // packed_palettes, not palette_count, is the limit: a refused plan may need 5 palettes and
    // have only 4 packed.
    for (int32_t p = 0; p < plan.packed_palettes; ++p) {
        palettes.emplace_back(plan.colours[p], plan.colours[p] + plan.colour_count[p]);
    }
    return palettes;
}

std::vector<colour_set> hidden_palette_sets(uint32_t seed, int32_t k, int32_t capacity, int32_t tiles,
                                            int32_t smallest, int32_t largest, uint16_t first_value)
{
    std::mt19937 random(seed);
    std::vector<colour_set> sets;
    // Every colour used: each hidden palette's colours first dealt out in
    // sets of the smallest size (the last may be shorter).
    for (int32_t h = 0; h < k; ++h) {
        // With capacity 15 and smallest 2 this deals seven pairs and a last set of one colour. All
        // k * capacity colours then occur, so fewer than k palettes cannot be enough.
        for (int32_t c = 0; c < capacity; c += smallest) {
            colour_list list;
            for (int32_t i = c; i < std::min(capacity, c + smallest); ++i) {
                // Hidden palette h owns its own run of values: with first_value 1 and capacity 15,
                // palette 1 has 16 to 30.
                list.push_back(static_cast<uint16_t>(first_value + h * capacity + i));
            }
            sets.push_back(make_set(list));
        }
    }
    for (int32_t t = 0; t < tiles; ++t) {
        const int32_t h = static_cast<int32_t>(random() % static_cast<uint32_t>(k));
        const int32_t size = smallest + static_cast<int32_t>(random() % static_cast<uint32_t>(largest - smallest + 1));
        colour_list pool;
        for (int32_t i = 0; i < capacity; ++i) {
            pool.push_back(static_cast<uint16_t>(first_value + h * capacity + i));
        }
        std::shuffle(pool.begin(), pool.end(), random);
        // Keeping the front of a shuffled pool draws distinct colours. largest must not exceed
        // capacity, or resize would pad the set with zeros.
        pool.resize(static_cast<size_t>(size));
        std::sort(pool.begin(), pool.end());
        sets.push_back(make_set(pool));
    }
    return sets;
}

std::vector<colour_set> shuffled(std::vector<colour_set> sets, uint32_t seed)
{
    // The sets were passed by value, so the caller's order stays as it was.
    std::mt19937 random(seed);
    std::shuffle(sets.begin(), sets.end(), random);
    return sets;
}

// The fewest palettes by trying every partition of the sets into palettes.
int32_t exhaustive_best(const std::vector<colour_list>& sets, int32_t capacity)
{
    // One palette per set is the starting answer, valid as long as each set fits a palette by
    // itself. For no sets it is already 0.
    int32_t best = static_cast<int32_t>(sets.size());
    std::vector<colour_list> palettes;
    auto place = [&](auto&& self, size_t next) -> void {
        // A branch that has as many palettes as the best answer cannot improve on it, so any count
        // recorded below is strictly smaller.
        if (static_cast<int32_t>(palettes.size()) >= best) {
            return;
        }
        if (next == sets.size()) {
            best = static_cast<int32_t>(palettes.size());
            return;
        }
        // The next set joins each open palette in turn where the union fits, and then opens a new
        // one. New palettes go only at the end, so the same partition is not tried again with its
        // palettes renumbered.
        for (size_t p = 0; p < palettes.size(); ++p) {
            colour_list merged;
            std::set_union(palettes[p].begin(), palettes[p].end(), sets[next].begin(), sets[next].end(),
                           std::back_inserter(merged));
            if (static_cast<int32_t>(merged.size()) <= capacity) {
                colour_list before = palettes[p];
                palettes[p] = merged;
                self(self, next + 1);
                // The palette is put back before the next choice, since all branches share the one
                // list.
                palettes[p] = before;
            }
        }
        palettes.push_back(sets[next]);
        self(self, next + 1);
        palettes.pop_back();
    };
    place(place, 0);
    return best;
}

std::vector<colour_list> every_subset(int32_t v, int32_t t, uint16_t first)
{
    std::vector<colour_list> lists;
    colour_list pick;
    auto extend = [&](auto&& self, int32_t next) -> void {
        if (static_cast<int32_t>(pick.size()) == t) {
            lists.push_back(pick);
            return;
        }
        for (int32_t c = next; c < v; ++c) {
            pick.push_back(static_cast<uint16_t>(first + c));
            // Going on from c + 1 keeps each pick ascending and free of repeats: v = 3, t = 2,
            // first = 1 gives {1, 2}, {1, 3}, {2, 3}. With t = 0 the result is one empty list,
            // with t above v there is none.
            self(self, c + 1);
            pick.pop_back();
        }
    };
    extend(extend, 0);
    return lists;
}
