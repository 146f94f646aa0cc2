// The palette planner on packs whose fewest palettes are known by
// construction: k hidden disjoint palettes of 15 colours, every tile's
// colours drawn from one of them, every colour used, so k palettes suffice
// and the colours alone need k. Families vary the tiles' colour counts, and
// one is built to lure first fit into mixing hidden palettes.
//
//   palette_bench [EFFORT [SEEDS]]   effort 1-10 (default 3), seeds per k (default 3)
//
// Prints one row per family: instances, how many got k palettes, the mean
// palettes over k, the share proven best, distinct sets, and times.
#include "palettes/colour_sets.h"
#include "palettes/first_fit.h"
#include "palettes/palette_plan.h"
#include "palettes/plan_workspace.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int32_t HIDDEN_COLOURS = 15;
constexpr int32_t SCREEN_TILES = 28 * 18;

struct family {
    const char* name;
    int32_t smallest; // colours a tile has, at least
    int32_t largest;  // and at most
    bool lure;        // add the sets that lure first fit
};

colour_set make_set(std::vector<uint16_t> colours)
{
    std::sort(colours.begin(), colours.end());
    colour_set set{};
    set.count = static_cast<int32_t>(colours.size());
    std::copy(colours.begin(), colours.end(), set.colours);
    return set;
}

uint16_t hidden_colour(int32_t palette, int32_t entry)
{
    // Spread over the 12-bit colours so that values are no hint of the palettes.
    return static_cast<uint16_t>((palette * HIDDEN_COLOURS + entry) * 2654435761u % 4093u + 1u);
}

// A screen of tiles from k hidden palettes.
std::vector<colour_set> make_pack(const family& kind, int32_t k, uint32_t seed)
{
    std::mt19937 random(seed * 7919u + static_cast<uint32_t>(k));
    std::vector<colour_set> sets;
    // Every colour used: each hidden palette dealt out in tiles of the smallest size.
    for (int32_t h = 0; h < k; ++h) {
        for (int32_t c = 0; c < HIDDEN_COLOURS; c += kind.smallest) {
            std::vector<uint16_t> colours;
            for (int32_t e = c; e < std::min(HIDDEN_COLOURS, c + kind.smallest); ++e) {
                colours.push_back(hidden_colour(h, e));
            }
            sets.push_back(make_set(colours));
        }
    }
    if (kind.lure) {
        // Hidden palettes in pairs: 8 colours of one and 7 of the other fill a
        // palette together; chains of pairs then need the rest of both.
        for (int32_t h = 0; h + 1 < k; h += 2) {
            std::vector<uint16_t> big;
            std::vector<uint16_t> other;
            for (int32_t e = 0; e < 8; ++e) {
                big.push_back(hidden_colour(h, e));
            }
            for (int32_t e = 0; e < 7; ++e) {
                other.push_back(hidden_colour(h + 1, e));
            }
            sets.push_back(make_set(big));
            sets.push_back(make_set(other));
            for (int32_t e = 7; e + 1 < HIDDEN_COLOURS; ++e) {
                sets.push_back(make_set({hidden_colour(h, e), hidden_colour(h, e + 1)}));
            }
            for (int32_t e = 6; e + 1 < HIDDEN_COLOURS; ++e) {
                sets.push_back(make_set({hidden_colour(h + 1, e), hidden_colour(h + 1, e + 1)}));
            }
        }
    }
    while (static_cast<int32_t>(sets.size()) < SCREEN_TILES) {
        const int32_t h = static_cast<int32_t>(random() % static_cast<uint32_t>(k));
        const int32_t size =
            kind.smallest + static_cast<int32_t>(random() % static_cast<uint32_t>(kind.largest - kind.smallest + 1));
        std::vector<int32_t> entries(HIDDEN_COLOURS);
        for (int32_t e = 0; e < HIDDEN_COLOURS; ++e) {
            entries[static_cast<size_t>(e)] = e;
        }
        std::shuffle(entries.begin(), entries.end(), random);
        std::vector<uint16_t> colours;
        for (int32_t e = 0; e < size; ++e) {
            colours.push_back(hidden_colour(h, entries[static_cast<size_t>(e)]));
        }
        sets.push_back(make_set(colours));
    }
    std::shuffle(sets.begin(), sets.end(), random);
    return sets;
}

// First fit decreasing alone, in the canonical order (largest sets first):
// what a greedy converter gets.
int32_t first_fit_alone(const std::vector<colour_set>& sets, plan_workspace* workspace)
{
    plan_request request{sets.data(), static_cast<int32_t>(sets.size()), HIDDEN_COLOURS, 16, 1};
    reduce_colour_sets(&request, &workspace->sets);
    int16_t* order = workspace->first_fit.order;
    for (int32_t s = 0; s < workspace->sets.count; ++s) {
        order[s] = static_cast<int16_t>(s);
    }
    step_budget budget{0, 1 << 30};
    return fit_in_order(&workspace->sets, order, false, &workspace->first_fit, &workspace->trial, &budget);
}

} // namespace

int main(int argc, char** argv)
{
    const int32_t effort = argc > 1 ? std::atoi(argv[1]) : PLAN_DEFAULT_EFFORT;
    const int32_t seeds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const family families[] = {
        {"tiles of 1-3 colours", 1, 3, false},
        {"tiles of 2-6 colours", 2, 6, false},
        {"tiles of 4-10 colours", 4, 10, false},
        {"tiles of 8-15 colours", 8, 15, false},
        {"tiles of 1-15 colours", 1, 15, false},
        {"first-fit lures, 2-5", 2, 5, true},
    };
    auto workspace = std::make_unique<plan_workspace>();
    auto plan = std::make_unique<palette_plan>();
    std::printf("palette planner, effort %d, %d seeds for each k = 2..16, %d tiles a pack\n\n", effort, seeds,
                SCREEN_TILES);
    std::printf("| family                 | packs | k found | mean over k | proven best | distinct sets | median ms | max ms | first fit over k |\n");
    std::printf("|------------------------|------:|--------:|------------:|------------:|--------------:|----------:|-------:|-----------------:|\n");
    for (const family& kind : families) {
        int32_t packs = 0;
        int32_t at_k = 0;
        int32_t proven = 0;
        int64_t over = 0;
        int64_t greedy_over = 0;
        int64_t distinct = 0;
        std::vector<double> times;
        std::vector<int32_t> missed;
        for (int32_t k = 2; k <= 16; ++k) {
            if (kind.lure && k % 2 != 0) {
                continue;
            }
            for (int32_t seed = 1; seed <= seeds; ++seed) {
                std::vector<colour_set> sets = make_pack(kind, k, static_cast<uint32_t>(seed));
                plan_request request{sets.data(), static_cast<int32_t>(sets.size()), HIDDEN_COLOURS, 16, effort};
                const auto start = std::chrono::steady_clock::now();
                plan_palettes(&request, plan.get(), workspace.get());
                const auto end = std::chrono::steady_clock::now();
                times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
                ++packs;
                at_k += plan->palette_count == k;
                proven += plan->proven_best;
                over += plan->palette_count - k;
                distinct += plan->reduced_sets;
                greedy_over += first_fit_alone(sets, workspace.get()) - k;
                if (plan->palette_count != k) {
                    missed.push_back(k);
                }
            }
        }
        std::sort(times.begin(), times.end());
        std::printf("| %-22s | %5d | %7d | %11.2f | %10.0f%% | %13.0f | %9.1f | %6.1f | %16.2f |\n", kind.name, packs, at_k,
                    static_cast<double>(over) / packs, 100.0 * proven / packs, static_cast<double>(distinct) / packs,
                    times[times.size() / 2], times.back(), static_cast<double>(greedy_over) / packs);
        if (!missed.empty()) {
            std::printf("  missed k:");
            for (int32_t k : missed) {
                std::printf(" %d", k);
            }
            std::printf("\n");
        }
    }
    std::printf("\ndistinct sets: after dropping repeats and sets inside others (mean per pack).\n");
    std::printf("first fit over k: first fit decreasing alone, largest sets first (mean palettes over k).\n");
    return 0;
}
