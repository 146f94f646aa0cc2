// The palette planner on packs whose fewest palettes are known by
// construction: k hidden disjoint palettes of 15 colours, every tile's
// colours drawn from one of them, every colour used, so k palettes suffice
// and the colours alone need k. Families vary the tiles' colour counts, and
// one is built to lure first fit into mixing hidden palettes. Two more share
// 3 colours among all hidden palettes (outlines, say), each palette's 12 own
// colours in one tile, so that sets that pairwise overflow prove k. The
// last uses 13 colours of each hidden palette: k still suffice, and the
// colours no longer prove it.
//
//   palette_bench [EFFORT [SEEDS]]   effort 1-10 (default 3), seeds per k (default 3)
//
// Prints one row per family: instances, how many got k palettes, the mean
// palettes over k, the share proven best, distinct sets, times, and first
// fit decreasing alone for comparison; then the time as the distinct sets
// grow, covers (every pair or triple of v colours a tile, and tiles that
// pairwise fit no palette) found against their proven fewest, and the
// tiles stored on packs with palette swaps before and after
// order_palette_colours.
#include "palettes/colour_sets.h"
#include "palettes/first_fit.h"
#include "palettes/palette_plan.h"
#include "palettes/plan_workspace.h"
#include "palettes/swap_order.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <set>
#include <vector>

namespace {

constexpr int32_t HIDDEN_COLOURS = 15;
constexpr int32_t SCREEN_TILES = 28 * 18;

struct family {
    const char* name;
    int32_t smallest; // colours a tile has, at least
    int32_t largest;  // and at most
    bool lure;        // add the sets that lure first fit
    int32_t shared = 0; // colours every hidden palette shares (outlines); the others' 12 own colours are one tile
    int32_t used = HIDDEN_COLOURS; // colours of each hidden palette (fewer than 15: room to spare)
};

colour_set make_set(std::vector<uint16_t> colours)
{
    std::sort(colours.begin(), colours.end());
    colour_set set{};
    set.count = static_cast<int32_t>(colours.size());
    std::copy(colours.begin(), colours.end(), set.colours);
    return set;
}

uint16_t hidden_colour(int32_t palette, int32_t entry, int32_t shared = 0)
{
    if (entry < shared) {
        return static_cast<uint16_t>(4094 - entry);
    }
    // Spread over the 12-bit colours so that values are no hint of the palettes.
    return static_cast<uint16_t>((palette * HIDDEN_COLOURS + entry) * 2654435761u % 4093u + 1u);
}

// A screen of tiles from k hidden palettes.
std::vector<colour_set> make_pack(const family& kind, int32_t k, uint32_t seed, int32_t tile_count = SCREEN_TILES)
{
    std::mt19937 random(seed * 7919u + static_cast<uint32_t>(k));
    std::vector<colour_set> sets;
    // Every colour used: each hidden palette dealt out in tiles of the smallest size.
    for (int32_t h = 0; h < k; ++h) {
        for (int32_t c = 0; c < kind.used; c += kind.smallest) {
            std::vector<uint16_t> colours;
            for (int32_t e = c; e < std::min(kind.used, c + kind.smallest); ++e) {
                colours.push_back(hidden_colour(h, e, kind.shared));
            }
            sets.push_back(make_set(colours));
        }
        if (kind.shared > 0) {
            // A tile of the palette's own colours: any two of them overflow a
            // palette together, so k palettes are needed.
            std::vector<uint16_t> own;
            for (int32_t e = kind.shared; e < kind.used; ++e) {
                own.push_back(hidden_colour(h, e, kind.shared));
            }
            sets.push_back(make_set(own));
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
            for (int32_t e = 7; e + 1 < kind.used; ++e) {
                sets.push_back(make_set({hidden_colour(h, e), hidden_colour(h, e + 1)}));
            }
            for (int32_t e = 6; e + 1 < kind.used; ++e) {
                sets.push_back(make_set({hidden_colour(h + 1, e), hidden_colour(h + 1, e + 1)}));
            }
        }
    }
    while (static_cast<int32_t>(sets.size()) < tile_count) {
        const int32_t h = static_cast<int32_t>(random() % static_cast<uint32_t>(k));
        const int32_t size =
            kind.smallest + static_cast<int32_t>(random() % static_cast<uint32_t>(kind.largest - kind.smallest + 1));
        std::vector<int32_t> entries(kind.used);
        for (int32_t e = 0; e < kind.used; ++e) {
            entries[static_cast<size_t>(e)] = e;
        }
        std::shuffle(entries.begin(), entries.end(), random);
        std::vector<uint16_t> colours;
        for (int32_t e = 0; e < size; ++e) {
            colours.push_back(hidden_colour(h, entries[static_cast<size_t>(e)], kind.shared));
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

// Tiles stored once their colours are entries: distinct index patterns,
// a pattern and its mirror images counted once (as the tile store matches).
size_t stored_tiles(const std::vector<swap_tile>& tiles, const std::vector<std::vector<uint16_t>>& pixels,
                    const palette_plan& plan)
{
    std::set<std::vector<uint8_t>> stored;
    for (size_t t = 0; t < tiles.size(); ++t) {
        const int32_t p = tiles[t].palette;
        std::vector<uint8_t> best;
        for (int32_t image = 0; image < 4; ++image) {
            std::vector<uint8_t> indices(SHAPE_PIXELS);
            for (int32_t i = 0; i < SHAPE_PIXELS; ++i) {
                const int32_t row = (image & 2) ? 7 - i / 8 : i / 8;
                const int32_t column = (image & 1) ? 7 - i % 8 : i % 8;
                const uint16_t colour = pixels[t][static_cast<size_t>(row * 8 + column)];
                const uint16_t* entries = plan.colours[p];
                indices[static_cast<size_t>(i)] =
                    static_cast<uint8_t>(1 + (std::find(entries, entries + plan.colour_count[p], colour) - entries));
            }
            if (best.empty() || indices < best) {
                best = indices;
            }
        }
        stored.insert(best);
    }
    return stored.size();
}

// Palette swaps: `shapes` random shapes of 2-6 of the 15 entries of a
// hidden palette, each drawn in `swaps` of the k hidden palettes with the
// same entries (a palette swap), mirrored at random. Prints the tiles
// stored with the palettes' colours ascending and after order_palette_colours.
void palette_swap_row(int32_t k, int32_t shapes, int32_t swaps, int32_t effort, plan_workspace* workspace,
                      palette_plan* plan)
{
    std::mt19937 random(static_cast<uint32_t>(k * 131 + shapes));
    std::vector<std::vector<uint16_t>> pixels;
    std::vector<colour_set> sets;
    // Every colour used, in plain tiles.
    for (int32_t h = 0; h < k; ++h) {
        for (int32_t e = 0; e < HIDDEN_COLOURS; ++e) {
            pixels.push_back(std::vector<uint16_t>(SHAPE_PIXELS, hidden_colour(h, e)));
        }
    }
    for (int32_t s = 0; s < shapes; ++s) {
        const int32_t count = 2 + static_cast<int32_t>(random() % 5);
        std::vector<int32_t> entries(HIDDEN_COLOURS);
        for (int32_t e = 0; e < HIDDEN_COLOURS; ++e) {
            entries[static_cast<size_t>(e)] = e;
        }
        std::shuffle(entries.begin(), entries.end(), random);
        std::vector<int32_t> shape(SHAPE_PIXELS);
        for (int32_t i = 0; i < SHAPE_PIXELS; ++i) {
            shape[static_cast<size_t>(i)] = entries[static_cast<size_t>(i < count ? i : random() % count)];
        }
        std::vector<int32_t> palettes(static_cast<size_t>(k));
        for (int32_t h = 0; h < k; ++h) {
            palettes[static_cast<size_t>(h)] = h;
        }
        std::shuffle(palettes.begin(), palettes.end(), random);
        for (int32_t w = 0; w < std::min(swaps, k); ++w) {
            std::vector<uint16_t> tile(SHAPE_PIXELS);
            const bool left_right = random() & 1;
            const bool top_bottom = random() & 1;
            for (int32_t i = 0; i < SHAPE_PIXELS; ++i) {
                const int32_t row = top_bottom ? 7 - i / 8 : i / 8;
                const int32_t column = left_right ? 7 - i % 8 : i % 8;
                tile[static_cast<size_t>(i)] =
                    hidden_colour(palettes[static_cast<size_t>(w)], shape[static_cast<size_t>(row * 8 + column)]);
            }
            pixels.push_back(tile);
        }
    }
    std::vector<swap_tile> tiles(pixels.size());
    for (size_t t = 0; t < pixels.size(); ++t) {
        shape_of_tile(pixels[t].data(), 0, &tiles[t].shape);
        std::vector<uint16_t> colours(tiles[t].shape.colours, tiles[t].shape.colours + tiles[t].shape.colour_count);
        sets.push_back(make_set(colours));
        tiles[t].weight = 1;
    }
    plan_request request{sets.data(), static_cast<int32_t>(sets.size()), HIDDEN_COLOURS, 16, effort};
    plan_palettes(&request, plan, workspace);
    for (size_t t = 0; t < tiles.size(); ++t) {
        tiles[t].palette = plan->set_palette[t];
    }
    const size_t before = stored_tiles(tiles, pixels, *plan);
    auto swap_work = std::make_unique<swap_workspace>();
    const auto start = std::chrono::steady_clock::now();
    order_palette_colours(tiles.data(), static_cast<int32_t>(tiles.size()), plan, swap_work.get());
    const auto end = std::chrono::steady_clock::now();
    const size_t after = stored_tiles(tiles, pixels, *plan);
    std::printf("| %2d | %6d | %5d | %5zu | %13zu | %12zu | %10zu | %8.2f |\n", k, shapes, std::min(swaps, k),
                tiles.size(), before, after, static_cast<size_t>(shapes + HIDDEN_COLOURS),
                std::chrono::duration<double, std::milli>(end - start).count());
}

// Every t-subset of v colours as a tile: a covering of pairs or triples.
std::vector<colour_set> subset_pack(int32_t v, int32_t t)
{
    std::vector<colour_set> sets;
    std::vector<uint16_t> colours(static_cast<size_t>(t));
    std::vector<int32_t> pick(static_cast<size_t>(t));
    for (int32_t i = 0; i < t; ++i) {
        pick[static_cast<size_t>(i)] = i;
    }
    while (true) {
        for (int32_t i = 0; i < t; ++i) {
            // Spread over the 12-bit values (89 is a unit mod the prime 4093).
            colours[static_cast<size_t>(i)] =
                static_cast<uint16_t>(static_cast<uint32_t>(pick[static_cast<size_t>(i)]) * 89u % 4093u + 1u);
        }
        sets.push_back(make_set(colours));
        int32_t i = t - 1;
        while (i >= 0 && pick[static_cast<size_t>(i)] == v - t + i) {
            --i;
        }
        if (i < 0) {
            break;
        }
        ++pick[static_cast<size_t>(i)];
        for (int32_t j = i + 1; j < t; ++j) {
            pick[static_cast<size_t>(j)] = pick[static_cast<size_t>(j - 1)] + 1;
        }
    }
    return sets;
}

// Tiles straddling windows of a strip of 115 colours: drawn at random, the
// first 32 that pairwise fit no palette kept (with the colours of every
// fourth refused one as a decoy tile), and each colour alone. The 32 need 32
// palettes; a greedy pass over the conflicts finds 31 of them.
std::vector<colour_set> straddle_pack()
{
    std::mt19937 random(81);
    std::vector<colour_set> sets;
    std::vector<std::vector<uint16_t>> kept;
    for (int32_t tries = 0; kept.size() < 32 && tries < 200000; ++tries) {
        const uint32_t size = 8 + random() % 5;
        const uint32_t start = random() % 115;
        std::set<uint16_t> chosen;
        while (chosen.size() < size) {
            chosen.insert(static_cast<uint16_t>(1 + (start + random() % 30) % 115));
        }
        std::vector<uint16_t> colours(chosen.begin(), chosen.end());
        bool conflicts_with_all = true;
        for (const std::vector<uint16_t>& other : kept) {
            std::set<uint16_t> both(other.begin(), other.end());
            both.insert(colours.begin(), colours.end());
            if (both.size() <= HIDDEN_COLOURS) {
                conflicts_with_all = false;
                break;
            }
        }
        if (conflicts_with_all) {
            kept.push_back(colours);
        } else if (random() % 4 == 0) {
            sets.push_back(make_set(colours));
        }
    }
    for (const std::vector<uint16_t>& colours : kept) {
        sets.push_back(make_set(colours));
    }
    for (uint16_t c = 1; c <= 115; ++c) {
        sets.push_back(make_set({c}));
    }
    return sets;
}

// A cover with `extra` tiles of t + 1 to 5 colours beside it, on disjoint
// colours drawn at random: a blown-up design still holds them.
std::vector<colour_set> cover_with_larger_tiles(int32_t v, int32_t t, int32_t extra)
{
    std::vector<colour_set> sets = subset_pack(v, t);
    std::mt19937 random(static_cast<uint32_t>(v * 10 + t));
    std::vector<int32_t> colours(static_cast<size_t>(v));
    for (int32_t c = 0; c < v; ++c) {
        colours[static_cast<size_t>(c)] = c;
    }
    std::shuffle(colours.begin(), colours.end(), random);
    size_t next = 0;
    for (int32_t e = 0; e < extra; ++e) {
        const size_t size = static_cast<size_t>(t + 1) + random() % static_cast<uint32_t>(5 - t);
        if (next + size > colours.size()) {
            break;
        }
        std::vector<uint16_t> tile;
        for (size_t i = next; i < next + size; ++i) {
            tile.push_back(static_cast<uint16_t>(static_cast<uint32_t>(colours[i]) * 89u % 4093u + 1u));
        }
        sets.push_back(make_set(tile));
        next += size;
    }
    return sets;
}

struct cover_case {
    const char* family;
    int32_t v;
    int32_t t;     // 0: the straddling tiles
    int32_t extra; // larger tiles beside the cover
    int32_t best;  // proven fewest palettes: the covering (or clique) bound, met by a construction
};

// Covers and the straddling tiles: found against the proven fewest, at
// effort 1 and at the effort asked.
void cover_rows(int32_t effort, plan_workspace* workspace, palette_plan* plan)
{
    const cover_case cases[] = {
        {"pair covers", 16, 2, 0, 3},       {"pair covers", 22, 2, 0, 3},      {"pair covers", 25, 2, 0, 4},
        {"pair covers", 30, 2, 0, 6},       {"pair covers", 31, 2, 0, 7},      {"pair covers", 35, 2, 0, 7},
        {"pair covers", 44, 2, 0, 12},      {"pair covers", 45, 2, 0, 12},     {"pairs + 8 larger", 35, 2, 8, 7},
        {"pairs + 8 larger", 45, 2, 8, 12}, {"triple covers", 16, 3, 0, 4},    {"triple covers", 17, 3, 0, 4},
        {"triple covers", 18, 3, 0, 4},     {"triple covers", 19, 3, 0, 4},    {"triple covers", 20, 3, 0, 4},
        {"triple covers", 21, 3, 0, 5},     {"triples + 3 larger", 19, 3, 3, 4}, {"straddling tiles", 115, 0, 0, 32},
    };
    std::printf("\ncovers: every pair or triple of v colours a tile, and tiles straddling a strip of 115 colours\n");
    std::printf("(proven: the covering or clique bound, met by a covering design)\n\n");
    std::printf("| family             |   v | tiles | proven | effort 1 | effort %d | lower bound | ms |\n", effort);
    std::printf("|--------------------|----:|------:|-------:|---------:|---------:|------------:|---:|\n");
    int32_t at_best = 0;
    for (const cover_case& c : cases) {
        const std::vector<colour_set> sets = c.t == 0       ? straddle_pack()
                                             : c.extra > 0 ? cover_with_larger_tiles(c.v, c.t, c.extra)
                                                           : subset_pack(c.v, c.t);
        // More than 16 palettes allowed to count: the planner reports the count either way.
        plan_request quick{sets.data(), static_cast<int32_t>(sets.size()), HIDDEN_COLOURS, 16, 1};
        plan_palettes(&quick, plan, workspace);
        const int32_t first = plan->palette_count;
        plan_request request{sets.data(), static_cast<int32_t>(sets.size()), HIDDEN_COLOURS, 16, effort};
        const auto start = std::chrono::steady_clock::now();
        plan_palettes(&request, plan, workspace);
        const auto end = std::chrono::steady_clock::now();
        at_best += plan->palette_count == c.best;
        std::printf("| %-18s | %3d | %5zu | %6d | %8d | %8d | %11d | %4.1f |\n", c.family, c.v, sets.size(), c.best,
                    first, plan->palette_count, plan->lower_bound,
                    std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::printf("\n%d of %zu at the proven fewest\n", at_best, sizeof cases / sizeof cases[0]);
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
        {"3 shared colours, 2-6", 2, 6, false, 3},
        {"3 shared colours, 1-3", 1, 3, false, 3},
        {"13 of 15 colours, 2-6", 2, 6, false, 0, 13},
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
                at_k += plan->palette_count <= k;
                proven += plan->proven_best;
                over += plan->palette_count - k;
                distinct += plan->reduced_sets;
                greedy_over += first_fit_alone(sets, workspace.get()) - k;
                if (plan->palette_count > k) {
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

    std::printf("\ngrowth: tiles of 2-6 colours, k = 16, more tiles (so more distinct sets)\n\n");
    std::printf("| tiles | distinct sets | palettes | proven | ms |\n");
    std::printf("|------:|--------------:|---------:|-------:|---:|\n");
    for (int32_t tile_count : {126, 252, 504, 1008, 2016, 4032}) {
        std::vector<colour_set> sets = make_pack(families[1], 16, 1, tile_count);
        plan_request request{sets.data(), static_cast<int32_t>(sets.size()), HIDDEN_COLOURS, 16, effort};
        const auto start = std::chrono::steady_clock::now();
        plan_palettes(&request, plan.get(), workspace.get());
        const auto end = std::chrono::steady_clock::now();
        std::printf("| %5zu | %13d | %8d | %6s | %6.1f |\n", sets.size(), plan->reduced_sets, plan->palette_count,
                    plan->proven_best ? "yes" : "no", std::chrono::duration<double, std::milli>(end - start).count());
    }

    // Tiles that cross hidden palettes: no best known by construction.
    std::printf("\nno best known: k hidden palettes, 1 tile in 10 with a colour of another one\n");
    std::printf("(palettes found / lower bound, summed over 3 packs each of k = 4, 8, 12)\n\n");
    std::printf("| effort | found | lower bound | first fit | median ms |\n");
    std::printf("|-------:|------:|------------:|----------:|----------:|\n");
    for (int32_t level : {1, 3, 6}) {
        int32_t found = 0;
        int32_t bound = 0;
        int32_t greedy = 0;
        std::vector<double> times;
        for (int32_t k : {4, 8, 12}) {
            for (uint32_t seed = 1; seed <= 3; ++seed) {
                std::vector<colour_set> sets = make_pack(families[1], k, seed);
                std::mt19937 random(seed * 31u + static_cast<uint32_t>(k));
                for (size_t t = 0; t < sets.size(); t += 10) {
                    colour_set& set = sets[(t + random() % 10) % sets.size()];
                    if (set.count < HIDDEN_COLOURS) {
                        std::vector<uint16_t> colours(set.colours, set.colours + set.count);
                        const uint16_t extra = hidden_colour(static_cast<int32_t>(random() % static_cast<uint32_t>(k)),
                                                             static_cast<int32_t>(random() % HIDDEN_COLOURS));
                        if (std::find(colours.begin(), colours.end(), extra) == colours.end()) {
                            colours.push_back(extra);
                            set = make_set(colours);
                        }
                    }
                }
                plan_request request{sets.data(), static_cast<int32_t>(sets.size()), HIDDEN_COLOURS, 16, level};
                const auto start = std::chrono::steady_clock::now();
                plan_palettes(&request, plan.get(), workspace.get());
                const auto end = std::chrono::steady_clock::now();
                times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
                found += plan->palette_count;
                bound += plan->lower_bound;
                greedy += first_fit_alone(sets, workspace.get());
            }
        }
        std::sort(times.begin(), times.end());
        std::printf("| %6d | %5d | %11d | %9d | %9.1f |\n", level, found, bound, greedy, times[times.size() / 2]);
    }

    cover_rows(effort, workspace.get(), plan.get());

    std::printf("\npalette swaps: the same shapes in other palettes, tiles stored before and after ordering the colours\n\n");
    std::printf("|  k | shapes | swaps | tiles | stored before | stored after | fewest (*) | order ms |\n");
    std::printf("|---:|-------:|------:|------:|--------------:|-------------:|-----------:|---------:|\n");
    palette_swap_row(2, 100, 2, effort, workspace.get(), plan.get());
    palette_swap_row(4, 100, 4, effort, workspace.get(), plan.get());
    palette_swap_row(8, 60, 8, effort, workspace.get(), plan.get());
    palette_swap_row(16, 30, 16, effort, workspace.get(), plan.get());
    palette_swap_row(16, 200, 4, effort, workspace.get(), plan.get());
    std::printf("\n(*) one stored tile per shape and one plain tile per entry: the fewest possible\n");
    std::printf("when no two shapes are alike.\n");
    return 0;
}
