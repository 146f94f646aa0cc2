// The reduction on pictures built here: hidden palettes it must find
// exactly, the same result for tiles in any order and mirrored, equal tiles
// equal, transparency, dithering inside a tile's palette, a golden result,
// and the requests it refuses.
#include "reduce_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <set>
#include <string>

namespace {

// Times 17 repeats the 4-bit digit, so 0x0F0 becomes 0, 255, 0. Such a pixel has an exact 12-bit
// colour, which lets tests ask for a distance of exactly 0.
reduce_pixel rgb12(uint16_t value)
{
    return reduce_pixel{static_cast<uint8_t>(((value >> 8) & 15) * 17), static_cast<uint8_t>(((value >> 4) & 15) * 17),
                        static_cast<uint8_t>((value & 15) * 17), 255};
}

// Truecolour tiles like a photograph: smooth fields of colour with noise.
std::vector<reduce_tile> photo_like(uint32_t seed, int32_t count)
{
    // Only raw generator draws and % are used, since the standard fixes the output of mt19937 but
    // not that of its distributions. The golden digest rests on these pixels, so the number and
    // order of the draws matter.
    std::mt19937 random(seed);
    std::vector<reduce_tile> tiles(static_cast<size_t>(count));
    const int32_t columns = 12;
    double phase[3];
    for (double& p : phase) {
        p = (random() % 628) / 100.0;
    }
    for (int32_t tile = 0; tile < count; ++tile) {
        for (int32_t pixel = 0; pixel < REDUCE_TILE_PIXELS; ++pixel) {
            // Tiles are laid out 12 to a row, so the fields run on across tile edges: tile 13 is
            // in column 1 of row 1 and its pixel 0 lies at x 8, y 8.
            const double x = (tile % columns) * 8 + pixel % 8;
            const double y = (tile / columns) * 8 + pixel / 8;
            uint8_t c[3];
            for (int32_t k = 0; k < 3; ++k) {
                // The wave spans 28 to 228 and the noise adds -10 to 10, so values stay within 18
                // to 238 and the clamp doesn't flatten any. Each channel has its own frequency and
                // phase, so the picture is not grey.
                const double v = 128 + 100 * std::sin(x * 0.05 * (k + 1) + phase[k]) * std::cos(y * 0.04 + k) +
                                 static_cast<int32_t>(random() % 21) - 10;
                c[k] = static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
            }
            tiles[tile].pixel[pixel] = reduce_pixel{c[0], c[1], c[2], 255};
        }
    }
    return tiles;
}

// k hidden palettes of 15 distinct 12-bit colours each (no colour in two),
// every tile's pixels from one of them: k palettes show it exactly.
std::vector<reduce_tile> hidden_palettes(uint32_t seed, int32_t k, int32_t count)
{
    std::mt19937 random(seed);
    std::vector<uint16_t> all(4096);
    for (int32_t v = 0; v < 4096; ++v) {
        all[v] = static_cast<uint16_t>(v);
    }
    // Cutting one shuffled list of all 4096 colours into runs of 15 keeps the palettes free of
    // shared colours. The 16 palettes at most asked for here use 240 of them.
    std::shuffle(all.begin(), all.end(), random);
    std::vector<reduce_tile> tiles(static_cast<size_t>(count));
    for (int32_t tile = 0; tile < count; ++tile) {
        const int32_t palette = tile % k;
        for (int32_t pixel = 0; pixel < REDUCE_TILE_PIXELS; ++pixel) {
            // The first 15 pixels take each entry once, so every tile shows all 15 colours of its
            // palette and fits no other. The shuffle after the loop then hides which pixel had
            // which entry. Palette tile % k appears only if there are at least k tiles.
            const int32_t entry = pixel < 15 ? pixel : static_cast<int32_t>(random() % 15);
            tiles[tile].pixel[pixel] = rgb12(all[palette * 15 + entry]);
        }
        std::shuffle(tiles[tile].pixel, tiles[tile].pixel + REDUCE_TILE_PIXELS, random);
    }
    return tiles;
}

// A half-open slice: tile 2 is bytes 128 up to, not including, 192.
std::vector<uint8_t> tile_indices(const reduced& run, int32_t tile)
{
    return std::vector<uint8_t>(run.indices.begin() + tile * REDUCE_TILE_PIXELS, run.indices.begin() + (tile + 1) * REDUCE_TILE_PIXELS);
}

// The same mapping as mirrored(), applied to indices: what a mirrored tile should get, given the
// indices of the tile it was made from.
std::vector<uint8_t> mirrored_indices(const std::vector<uint8_t>& indices, int32_t way)
{
    std::vector<uint8_t> out(REDUCE_TILE_PIXELS);
    for (int32_t y = 0; y < 8; ++y) {
        for (int32_t x = 0; x < 8; ++x) {
            out[y * 8 + x] = indices[((way & 2) ? 7 - y : y) * 8 + ((way & 1) ? 7 - x : x)];
        }
    }
    return out;
}

// Allows just k palettes for k hidden ones. Each tile fills a whole palette of 15, so fewer than k
// could not be exact, and the count has to come out as k.
TEST(reduce_known_best, finds_hidden_palettes_exactly)
{
    for (int32_t k : {1, 2, 5, 9, 16}) {
        for (uint32_t seed = 1; seed <= 2; ++seed) {
            SCOPED_TRACE("k " + std::to_string(k) + ", seed " + std::to_string(seed));
            const std::vector<reduce_tile> tiles = hidden_palettes(seed, k, 160);
            reduce_options options;
            options.palettes = k;
            const reduced run = run_reduce(tiles, options);
            ASSERT_EQ(run.result.status, reduce_done);
            EXPECT_EQ(run.result.palette_count, k);
            // Both distances are compared with exactly 0. Every hidden colour is a 12-bit one, so
            // source and shown pixel go through the same arithmetic with the same numbers and no
            // rounding is left over.
            EXPECT_EQ(run.result.oklab_distance_sum, 0.0);
            EXPECT_EQ(drawn_distance_100(run, tiles), 0.0);
        }
    }
}

TEST(reduce_order, shuffled_and_mirrored_tiles_get_the_same_palettes_and_error)
{
    const std::vector<reduce_tile> tiles = photo_like(7, 150);
    const reduced first = run_reduce(tiles);
    ASSERT_EQ(first.result.status, reduce_done);
    std::mt19937 random(99);
    std::vector<int32_t> order(tiles.size());
    for (size_t at = 0; at < order.size(); ++at) {
        order[at] = static_cast<int32_t>(at);
    }
    std::shuffle(order.begin(), order.end(), random);
    std::vector<reduce_tile> shuffled;
    std::vector<int32_t> way;
    // Place at in the shuffled picture holds tile order[at] of the first one, mirrored by way[at].
    // The checks below use both to go back.
    for (int32_t from : order) {
        way.push_back(static_cast<int32_t>(random() % 4));
        shuffled.push_back(mirrored(tiles[from], way.back()));
    }
    const reduced second = run_reduce(shuffled);
    ASSERT_EQ(second.result.status, reduce_done);
    EXPECT_EQ(std::memcmp(first.result.palette, second.result.palette, sizeof first.result.palette), 0);
    EXPECT_EQ(first.result.palette_count, second.result.palette_count);
    // Exact equality of a floating-point sum is a strong demand: addition rounds differently in
    // another order, so the reduction has to add in an order that doesn't depend on how the tiles
    // came in.
    EXPECT_EQ(first.result.oklab_distance_sum, second.result.oklab_distance_sum);
    EXPECT_EQ(first.result.rgb_squared_sum, second.result.rgb_squared_sum);
    for (size_t at = 0; at < order.size(); ++at) {
        EXPECT_EQ(second.palette_of[at], first.palette_of[order[at]]);
        EXPECT_EQ(tile_indices(second, static_cast<int32_t>(at)),
                  mirrored_indices(tile_indices(first, order[at]), way[at]));
    }
}

TEST(reduce_order, repeated_and_mirrored_tiles_are_reduced_alike_in_every_dither)
{
    std::vector<reduce_tile> tiles = photo_like(3, 60);
    // Appends tiles 0, 2, 4 up to 38 as tiles 60 to 79. The way runs through 0 to 3, so a quarter
    // of them are plain repeats and the others are mirrored.
    for (int32_t at = 0; at < 20; ++at) {
        tiles.push_back(mirrored(tiles[at * 2], at % 4));
    }
    // A dither's pattern depends on where a pixel lies, so these copies match only if the pattern
    // follows the tile itself and is mirrored with it, not if it follows the tile's place in the
    // picture.
    for (reduce_dither dither : {reduce_dither_none, reduce_dither_ordered, reduce_dither_floyd}) {
        SCOPED_TRACE("dither " + std::to_string(dither));
        reduce_options options;
        options.dither = dither;
        options.palettes = 4;
        const reduced run = run_reduce(tiles, options);
        ASSERT_EQ(run.result.status, reduce_done);
        // Still 60 classes for 80 tiles: repeats and mirror images join the class of their
        // original.
        EXPECT_EQ(run.result.class_count, 60);
        for (int32_t at = 0; at < 20; ++at) {
            EXPECT_EQ(run.palette_of[60 + at], run.palette_of[at * 2]);
            EXPECT_EQ(tile_indices(run, 60 + at), mirrored_indices(tile_indices(run, at * 2), at % 4));
        }
    }
}

TEST(reduce_order, a_weight_counts_as_that_many_copies)
{
    const std::vector<reduce_tile> tiles = photo_like(21, 40);
    std::vector<reduce_tile> copies;
    std::vector<int32_t> weights;
    for (size_t at = 0; at < tiles.size(); ++at) {
        // The weights run 1, 2, 3, 4 and over again, so 40 tiles stand for 100 copies. The copies
        // are laid next to one another, but their order should not matter.
        weights.push_back(static_cast<int32_t>(1 + at % 4));
        for (int32_t copy = 0; copy < weights.back(); ++copy) {
            copies.push_back(tiles[at]);
        }
    }
    reduce_options options;
    options.palettes = 5;
    const reduced repeated = run_reduce(copies, options);
    options.weights = weights;
    const reduced weighted = run_reduce(tiles, options);
    ASSERT_EQ(weighted.result.status, reduce_done);
    EXPECT_EQ(std::memcmp(repeated.result.palette, weighted.result.palette, sizeof weighted.result.palette), 0);
    // Exactly equal, so a weight must act on the sums as the repeated tiles do, without a rounding
    // difference.
    EXPECT_EQ(repeated.result.oklab_distance_sum, weighted.result.oklab_distance_sum);
    EXPECT_EQ(repeated.result.pixel_count, weighted.result.pixel_count);
    // A weight must be at least 1: a tile that counts zero times is refused, not skipped.
    options.weights[3] = 0;
    EXPECT_EQ(run_reduce(tiles, options).result.status, reduce_bad_request);
}

TEST(reduce_result, measures_match_the_drawing_and_palettes_are_in_order)
{
    const std::vector<reduce_tile> tiles = photo_like(11, 120);
    for (int32_t capacity : {15, 3}) {
        reduce_options options;
        options.capacity = capacity;
        options.palettes = 6;
        // Not 0, because the result starts as zeroed memory: entries holding 0x123 must have been
        // written by the reduction.
        options.colour_zero = 0x123;
        const reduced run = run_reduce(tiles, options);
        ASSERT_EQ(run.result.status, reduce_done);
        // The library's own figure against one recomputed from the drawing with separate
        // arithmetic, so an error in either the measure or the indices shows.
        EXPECT_NEAR(reduce_mean_distance_100(&run.result), drawn_distance_100(run, tiles), 1e-9);
        EXPECT_LE(run.result.palette_count, 6);
        // Goes over all palettes, since unused ones must carry colour zero in entry 0 as well.
        for (int32_t palette = 0; palette < REDUCE_MOST_PALETTES; ++palette) {
            EXPECT_EQ(run.result.palette[palette][0], 0x123);
        }
        for (int32_t palette = 0; palette < run.result.palette_count; ++palette) {
            // Entries ascending and distinct, then colour zero to the end.
            int32_t used = 1;
            // Ends one past the last real colour: with capacity 3 and three colours, used is 4.
            // The test of capacity comes first, so a full palette ends the loop without relying on
            // a colour zero after it.
            while (used <= capacity && run.result.palette[palette][used] != 0x123) {
                ++used;
            }
            // Starts at 2 because entry 0 is colour zero and stands outside the ascending order.
            for (int32_t entry = 2; entry < used; ++entry) {
                EXPECT_LT(run.result.palette[palette][entry - 1], run.result.palette[palette][entry]);
            }
            if (palette > 0) {
                // The comparison is strict, so besides the order it also shows that no two
                // palettes are the same.
                EXPECT_TRUE(std::lexicographical_compare(run.result.palette[palette - 1],
                                                         run.result.palette[palette - 1] + capacity + 1,
                                                         run.result.palette[palette],
                                                         run.result.palette[palette] + capacity + 1));
            }
        }
        for (size_t tile = 0; tile < tiles.size(); ++tile) {
            EXPECT_LT(run.palette_of[tile], run.result.palette_count);
            for (int32_t pixel = 0; pixel < REDUCE_TILE_PIXELS; ++pixel) {
                const uint8_t index = run.indices[tile * REDUCE_TILE_PIXELS + pixel];
                EXPECT_GE(index, 1); // colour zero is not shown on opaque pixels
                EXPECT_LE(index, capacity);
            }
        }
    }
}

TEST(reduce_transparency, alpha_zero_is_colour_zero_and_a_visible_zero_is_used)
{
    std::vector<reduce_tile> tiles = photo_like(5, 40);
    std::mt19937 random(5);
    for (reduce_tile& tile : tiles) {
        for (reduce_pixel& p : tile.pixel) {
            if (random() % 3 == 0) {
                p.a = 0; // the colour under it must not matter
            }
        }
    }
    std::vector<reduce_tile> repainted = tiles;
    for (reduce_tile& tile : repainted) {
        for (reduce_pixel& p : tile.pixel) {
            if (p.a == 0) {
                // Changes red only and leaves alpha at 0. If the reduction read the colour under a
                // transparent pixel anywhere, in its search or when grouping equal tiles, the
                // digests could differ.
                p.r = static_cast<uint8_t>(random());
            }
        }
    }
    const reduced run = run_reduce(tiles);
    const reduced again = run_reduce(repainted);
    EXPECT_EQ(result_digest(run), result_digest(again));
    for (size_t tile = 0; tile < tiles.size(); ++tile) {
        for (int32_t pixel = 0; pixel < REDUCE_TILE_PIXELS; ++pixel) {
            // Checks both directions at once: a transparent pixel gets index 0, and an opaque one
            // never does while colour zero is not visible.
            EXPECT_EQ(run.indices[tile * REDUCE_TILE_PIXELS + pixel] == 0, tiles[tile].pixel[pixel].a == 0);
        }
    }
    // An opaque colour zero shows the pixels of its own colour exactly.
    std::vector<reduce_tile> backdrop = photo_like(6, 40);
    for (reduce_tile& tile : backdrop) {
        // Fills the top four rows of every tile with the backdrop colour and leaves photograph
        // pixels below, so each tile needs other colours besides it.
        for (int32_t pixel = 0; pixel < 32; ++pixel) {
            tile.pixel[pixel] = rgb12(0x0F0);
        }
    }
    reduce_options options;
    options.colour_zero = 0x0F0;
    options.zero_is_visible = true;
    options.palettes = 2;
    const reduced visible = run_reduce(backdrop, options);
    for (size_t tile = 0; tile < backdrop.size(); ++tile) {
        for (int32_t pixel = 0; pixel < 32; ++pixel) {
            // Asks for the colour shown, not for index 0, so only the drawing is pinned.
            EXPECT_EQ(shown_colour(visible, static_cast<int32_t>(tile), pixel), 0x0F0);
        }
    }
    EXPECT_NEAR(reduce_mean_distance_100(&visible.result), drawn_distance_100(visible, backdrop), 1e-9);
}

TEST(reduce_dither, stays_in_the_palette_and_weight_zero_is_none)
{
    const std::vector<reduce_tile> tiles = photo_like(13, 72);
    reduce_options options;
    options.palettes = 3;
    // Three colours to a palette leave errors large enough for a full dither to change some
    // pixels, which the check for a different digest needs.
    options.capacity = 3;
    const reduced plain = run_reduce(tiles, options);
    for (reduce_dither dither : {reduce_dither_ordered, reduce_dither_floyd}) {
        options.dither = dither;
        options.dither_weight = 0;
        const reduced none = run_reduce(tiles, options);
        // Weight 0 has to give the undithered result byte for byte, while weight 100 has to
        // differ; together they show that the weight is really used.
        EXPECT_EQ(result_digest(none), result_digest(plain));
        options.dither_weight = 100;
        const reduced full = run_reduce(tiles, options);
        EXPECT_NE(result_digest(full), result_digest(plain));
        // The palettes are the search's, whatever the dither.
        EXPECT_EQ(std::memcmp(full.result.palette, plain.result.palette, sizeof plain.result.palette), 0);
        for (uint8_t index : full.indices) {
            EXPECT_GE(index, 1);
            EXPECT_LE(index, 3);
        }
        // Measured on the dithered drawing, so the reported distance has to include what the
        // dither adds.
        EXPECT_NEAR(reduce_mean_distance_100(&full.result), drawn_distance_100(full, tiles), 1e-9);
    }
}

TEST(reduce_candidates, shows_only_the_colours_given)
{
    const std::vector<reduce_tile> tiles = photo_like(17, 48);
    reduce_options options;
    // Five candidates for palettes of three, so the reduction has to choose among them and can't
    // simply place them all. The photograph's own colours are mostly not in the list.
    options.candidates = {0x000, 0x555, 0xAAA, 0xFFF, 0x777};
    options.capacity = 3;
    options.palettes = 4;
    const reduced run = run_reduce(tiles, options);
    ASSERT_EQ(run.result.status, reduce_done);
    const std::set<uint16_t> allowed(options.candidates.begin(), options.candidates.end());
    for (size_t tile = 0; tile < tiles.size(); ++tile) {
        for (int32_t pixel = 0; pixel < REDUCE_TILE_PIXELS; ++pixel) {
            EXPECT_EQ(allowed.count(shown_colour(run, static_cast<int32_t>(tile), pixel)), 1u);
        }
    }
}

// The mono console's greys: the choice is the best of every choice of that
// many of the 16 (counted here over every subset), and the tiles show them
// alone.
TEST(reduce_greys, chooses_the_best_greys_and_shows_only_them)
{
    for (uint32_t seed = 1; seed <= 3; ++seed) {
        const std::vector<reduce_tile> tiles = photo_like(seed * 31, 4);
        // One row per pixel with its distance to each of the 16 greys, worked out once. The count
        // over subsets then only compares stored numbers: 4 tiles give 256 rows.
        std::vector<std::array<double, 16>> distance;
        for (const reduce_tile& tile : tiles) {
            for (const reduce_pixel& p : tile.pixel) {
                std::array<double, 16> d{};
                for (int32_t v = 0; v < 16; ++v) {
                    // Times 0x111 repeats the level in all three channels: 5 becomes 0x555.
                    d[v] = plain_distance(p, static_cast<uint16_t>(v * 0x111));
                }
                distance.push_back(d);
            }
        }
        for (int32_t count : {2, 3, 8}) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(count) + " greys");
            reduce_options options;
            options.choose_greys = count;
            options.capacity = 3;
            options.palettes = 4;
            const reduced run = run_reduce(tiles, options);
            ASSERT_EQ(run.result.status, reduce_done);
            ASSERT_EQ(run.result.grey_count, count);
            double best = 1e300;
            // Every bit pattern of 16 greys is visited and those of another size are passed over:
            // 120 remain for 2 greys, 560 for 3 and 12870 for 8.
            for (uint32_t subset = 0; subset < (1u << 16); ++subset) {
                if (__builtin_popcount(subset) != count) {
                    continue;
                }
                double cost = 0.0;
                for (const auto& d : distance) {
                    double nearest = 1e300;
                    for (int32_t v = 0; v < 16; ++v) {
                        if ((subset >> v) & 1u) {
                            nearest = std::min(nearest, d[v]);
                        }
                    }
                    // A pixel takes the nearest grey of the whole subset, even though a tile can
                    // show only the three of its palette. Best and chosen are both counted this
                    // way, so the test judges the choice of greys apart from the palettes.
                    cost += nearest;
                }
                best = std::min(best, cost);
            }
            double chosen = 0.0;
            for (const auto& d : distance) {
                double nearest = 1e300;
                for (int32_t k = 0; k < count; ++k) {
                    // The low digit of a grey is its level, 0x777 & 15 = 7, which is its column in
                    // the distance row.
                    nearest = std::min(nearest, d[run.result.greys[k] & 15]);
                }
                chosen += nearest;
            }
            // Costs are compared, not the greys themselves, so another set of equal cost would
            // pass too. The tolerance is relative because the cost is a sum over all pixels.
            EXPECT_NEAR(chosen, best, 1e-9 * best);
            const std::set<uint16_t> allowed(run.result.greys, run.result.greys + count);
            for (size_t tile = 0; tile < tiles.size(); ++tile) {
                for (int32_t pixel = 0; pixel < REDUCE_TILE_PIXELS; ++pixel) {
                    EXPECT_EQ(allowed.count(shown_colour(run, static_cast<int32_t>(tile), pixel)), 1u);
                }
            }
        }
    }
}

// A fixed picture's result, digest and figures, as on every machine.
TEST(reduce_golden, a_seeded_picture_gives_the_same_bytes_everywhere)
{
    // The defaults of reduce_options and the draws in photo_like both feed the digest, so a change
    // to either can move it though the reduction itself stayed the same.
    const std::vector<reduce_tile> tiles = photo_like(2026, 126);
    const reduced run = run_reduce(tiles);
    ASSERT_EQ(run.result.status, reduce_done);
    EXPECT_EQ(run.result.palette_count, 16);
    // On a mismatch the new digest is printed in hexadecimal, in the form in which it is written
    // here.
    EXPECT_EQ(result_digest(run), 0x62cad004358207d7u) << std::hex << result_digest(run);
    EXPECT_NEAR(reduce_mean_distance_100(&run.result), 2.3710438333895874, 1e-12);
}

TEST(reduce_refusal, says_which_request_it_cannot_take)
{
    const std::vector<reduce_tile> tiles = photo_like(1, 4);
    struct bad_case {
        const char* name;
        reduce_options options;
    };
    std::vector<bad_case> cases;
    // Set back to the defaults before each further case, so every request differs from a good one
    // only in what its name says.
    reduce_options o;
    o.palettes = 0;
    cases.push_back({"no palette", o});
    o = {};
    o.palettes = 17;
    cases.push_back({"17 palettes", o});
    o = {};
    o.capacity = 0;
    cases.push_back({"capacity 0", o});
    o = {};
    o.capacity = 16;
    cases.push_back({"capacity 16", o});
    o = {};
    o.effort = 11;
    cases.push_back({"effort 11", o});
    o = {};
    // The dither is none here, so a weight out of range is refused even where it would not be
    // used.
    o.dither_weight = 101;
    cases.push_back({"weight 101", o});
    o = {};
    // The first value that needs a 13th bit; a colour has only 12.
    o.colour_zero = 0x1000;
    cases.push_back({"colour zero of 13 bits", o});
    o = {};
    o.candidates.assign(17, 0);
    cases.push_back({"17 candidates", o});
    o = {};
    o.choose_greys = 17;
    cases.push_back({"17 greys", o});
    o = {};
    // Four greys and four candidates are each well below the 17 refused above; here it is asking
    // for both at once that is refused.
    o.choose_greys = 4;
    o.candidates.assign(4, 0);
    cases.push_back({"greys and candidates", o});
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run_reduce(tiles, c.options).result.status, reduce_bad_request);
    }
    // One distinct tile more than a reduction holds.
    std::vector<reduce_tile> many(REDUCE_MOST_CLASSES + 1);
    for (size_t at = 0; at < many.size(); ++at) {
        for (reduce_pixel& p : many[at].pixel) {
            p = reduce_pixel{0, 0, 0, 255};
        }
        // Writes the tile's number into red and green, so no two are alike: tile 300 gets red 44
        // and green 1, as 300 = 256 + 44. The four corners share the colour, so a flip leaves the
        // tile unchanged.
        many[at].pixel[0] = reduce_pixel{static_cast<uint8_t>(at), static_cast<uint8_t>(at >> 8), 0, 255};
        many[at].pixel[7] = many[at].pixel[0]; // left-right mirror images of one another are one
        many[at].pixel[56] = many[at].pixel[0];
        many[at].pixel[63] = many[at].pixel[0];
    }
    EXPECT_EQ(run_reduce(many).result.status, reduce_too_many_tiles);
    many.pop_back();
    EXPECT_EQ(run_reduce(many).result.status, reduce_done);
}

} // namespace
