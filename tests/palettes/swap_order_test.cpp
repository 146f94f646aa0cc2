// Palette swaps: tile shapes (mirrors alike, colours numbered by first
// appearance) and the colour order that lets tiles of different palettes
// share one stored tile.
#include "palettes/swap_order.h"

#include "plan_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <random>
#include <set>

namespace {

using tile_pixels = std::array<uint16_t, SHAPE_PIXELS>;

// A tile whose left half is colour a and right half colour b, with one
// pixel of colour c at the top left (colour zero 0 elsewhere if c is 0).
tile_pixels halves(uint16_t a, uint16_t b, uint16_t c)
{
    tile_pixels pixels{};
    for (int32_t i = 0; i < SHAPE_PIXELS; ++i) {
        pixels[static_cast<size_t>(i)] = (i % 8) < 4 ? a : b;
    }
    pixels[0] = c;
    return pixels;
}

tile_pixels mirrored_left_right(const tile_pixels& pixels)
{
    tile_pixels mirror{};
    for (int32_t i = 0; i < SHAPE_PIXELS; ++i) {
        mirror[static_cast<size_t>(i)] = pixels[static_cast<size_t>((i / 8) * 8 + 7 - i % 8)];
    }
    return mirror;
}

TEST(tile_shape, colours_numbered_by_first_appearance_and_mirrors_alike)
{
    tile_shape shape{};
    ASSERT_TRUE(shape_of_tile(halves(0x111, 0x222, 0x333).data(), 0x000, &shape));
    tile_shape mirror{};
    ASSERT_TRUE(shape_of_tile(mirrored_left_right(halves(0x111, 0x222, 0x333)).data(), 0x000, &mirror));
    EXPECT_EQ(std::memcmp(shape.pattern, mirror.pattern, SHAPE_PIXELS), 0);
    EXPECT_EQ(colour_list(shape.colours, shape.colours + shape.colour_count),
              colour_list(mirror.colours, mirror.colours + mirror.colour_count));
    // The same shape in other colours: the same pattern, its own colours.
    tile_shape swapped{};
    ASSERT_TRUE(shape_of_tile(halves(0x444, 0x555, 0x666).data(), 0x000, &swapped));
    EXPECT_EQ(std::memcmp(shape.pattern, swapped.pattern, SHAPE_PIXELS), 0);
    EXPECT_EQ(swapped.colour_count, 3);
    // Colour zero is number 0 and no colour of the list.
    tile_shape with_zero{};
    ASSERT_TRUE(shape_of_tile(halves(0x111, 0x222, 0x000).data(), 0x000, &with_zero));
    EXPECT_EQ(with_zero.colour_count, 2);
    EXPECT_EQ(std::count(with_zero.pattern, with_zero.pattern + SHAPE_PIXELS, 0), 1);
    EXPECT_NE(std::memcmp(shape.pattern, with_zero.pattern, SHAPE_PIXELS), 0);
}

TEST(tile_shape, seventeen_colours_are_refused)
{
    tile_pixels pixels{};
    for (int32_t i = 0; i < SHAPE_PIXELS; ++i) {
        pixels[static_cast<size_t>(i)] = static_cast<uint16_t>(1 + i % 17);
    }
    tile_shape shape{};
    EXPECT_FALSE(shape_of_tile(pixels.data(), 0x000, &shape));
}

swap_tile make_swap_tile(const tile_pixels& pixels, const palette_plan& plan, const colour_list& set, int32_t weight)
{
    swap_tile tile{};
    EXPECT_TRUE(shape_of_tile(pixels.data(), 0x000, &tile.shape));
    tile.weight = weight;
    // The palette of the tile's set in the plan.
    const std::vector<colour_list> palettes = plan_palettes_of(plan);
    for (size_t p = 0; p < palettes.size(); ++p) {
        if (std::includes(palettes[p].begin(), palettes[p].end(), set.begin(), set.end())) {
            tile.palette = static_cast<int16_t>(p);
            break;
        }
    }
    return tile;
}

// The entry of each of a tile's colours, in the shape's numbering.
std::vector<int32_t> entries_of(const palette_plan& plan, const swap_tile& tile)
{
    std::vector<int32_t> entries;
    for (int32_t n = 0; n < tile.shape.colour_count; ++n) {
        const uint16_t* row = plan.colours[tile.palette];
        entries.push_back(static_cast<int32_t>(std::find(row, row + plan.colour_count[tile.palette],
                                                          tile.shape.colours[n]) - row));
    }
    return entries;
}

TEST(swap_order, a_palette_swap_gets_the_same_entries)
{
    // Capacity 3: palettes {0x111, 0x222, 0x333} and {0x444, 0x555, 0x666}.
    // The second tile draws the first one's shape with 0x666, 0x444, 0x555
    // in place of 0x111, 0x222, 0x333.
    planned run = run_plan(make_sets({{0x111, 0x222, 0x333}, {0x444, 0x555, 0x666}}), 3);
    ASSERT_EQ(run.plan->palette_count, 2);
    std::vector<swap_tile> tiles = {
        make_swap_tile(halves(0x111, 0x222, 0x333), *run.plan, {0x111, 0x222, 0x333}, 1),
        make_swap_tile(halves(0x666, 0x444, 0x555), *run.plan, {0x444, 0x555, 0x666}, 5),
    };
    auto workspace = std::make_unique<swap_workspace>();
    EXPECT_EQ(order_palette_colours(tiles.data(), 2, run.plan.get(), workspace.get()), 5);
    EXPECT_EQ(plan_palettes_of(*run.plan), (std::vector<colour_list>{{0x111, 0x222, 0x333}, {0x666, 0x444, 0x555}}));
    EXPECT_EQ(entries_of(*run.plan, tiles[0]), entries_of(*run.plan, tiles[1]));
}

TEST(swap_order, the_heavier_of_two_conflicting_swaps_wins_and_order_does_not_matter)
{
    // Palette 1 could match tile A (weight 2) or tile B (weight 7) of
    // palette 0, not both: B's mapping is taken.
    planned run = run_plan(make_sets({{0x111, 0x222, 0x333}, {0x444, 0x555, 0x666}}), 3);
    ASSERT_EQ(run.plan->palette_count, 2);
    std::vector<swap_tile> tiles = {
        make_swap_tile(halves(0x111, 0x222, 0x333), *run.plan, {0x111, 0x222, 0x333}, 1),
        make_swap_tile(halves(0x444, 0x555, 0x666), *run.plan, {0x444, 0x555, 0x666}, 2),
        make_swap_tile(halves(0x111, 0x222, 0), *run.plan, {0x111, 0x222}, 1),
        make_swap_tile(halves(0x666, 0x555, 0), *run.plan, {0x555, 0x666}, 7),
    };
    const palette_plan before = *run.plan;
    auto workspace = std::make_unique<swap_workspace>();
    EXPECT_EQ(order_palette_colours(tiles.data(), 4, run.plan.get(), workspace.get()), 7);
    EXPECT_EQ(entries_of(*run.plan, tiles[2]), entries_of(*run.plan, tiles[3]));
    EXPECT_NE(entries_of(*run.plan, tiles[0]), entries_of(*run.plan, tiles[1]));
    const std::vector<colour_list> ordered = plan_palettes_of(*run.plan);
    // Reversed input, the same plan to start from: the same palettes.
    std::vector<swap_tile> reversed(tiles.rbegin(), tiles.rend());
    auto again = std::make_unique<palette_plan>(before);
    EXPECT_EQ(order_palette_colours(reversed.data(), 4, again.get(), workspace.get()), 7);
    EXPECT_EQ(plan_palettes_of(*again), ordered);
    // The palettes keep their colours and every set its palette.
    for (int32_t p = 0; p < before.palette_count; ++p) {
        colour_list colours(run.plan->colours[p], run.plan->colours[p] + run.plan->colour_count[p]);
        std::sort(colours.begin(), colours.end());
        EXPECT_EQ(colours, colour_list(before.colours[p], before.colours[p] + before.colour_count[p]));
    }
}

// Distinct index patterns, a pattern and its mirror images counted once:
// the tiles a pack stores.
size_t stored_tiles(const std::vector<tile_pixels>& pixels, const std::vector<swap_tile>& tiles,
                    const palette_plan& plan)
{
    std::set<std::vector<int>> stored;
    for (size_t t = 0; t < pixels.size(); ++t) {
        const uint16_t* row = plan.colours[tiles[t].palette];
        std::vector<int> best;
        for (int32_t image = 0; image < 4; ++image) {
            std::vector<int> indices;
            for (int32_t i = 0; i < SHAPE_PIXELS; ++i) {
                const int32_t y = (image & 2) ? 7 - i / 8 : i / 8;
                const int32_t x = (image & 1) ? 7 - i % 8 : i % 8;
                const uint16_t colour = pixels[t][static_cast<size_t>(y * 8 + x)];
                indices.push_back(static_cast<int>(std::find(row, row + plan.colour_count[tiles[t].palette], colour) - row));
            }
            if (best.empty() || indices < best) {
                best = indices;
            }
        }
        stored.insert(best);
    }
    return stored.size();
}

TEST(swap_order, seeded_palette_swaps_store_one_tile_per_shape)
{
    // Four hidden palettes of 15 colours; 20 shapes of 2-5 entries, each
    // drawn in every hidden palette at the same entries, mirrored at random;
    // and a plain tile of every colour.
    constexpr int32_t k = 4;
    constexpr int32_t shapes = 20;
    std::mt19937 random(44);
    // Values scattered, so that ascending order is no hint of the entries.
    auto colour = [](int32_t palette, int32_t entry) {
        return static_cast<uint16_t>(0x100 + static_cast<uint32_t>(palette * 15 + entry) * 2654435761u % 3583u);
    };
    std::vector<tile_pixels> pixels;
    for (int32_t h = 0; h < k; ++h) {
        for (int32_t e = 0; e < 15; ++e) {
            tile_pixels plain{};
            plain.fill(colour(h, e));
            pixels.push_back(plain);
        }
    }
    for (int32_t s = 0; s < shapes; ++s) {
        const int32_t count = 2 + static_cast<int32_t>(random() % 4);
        std::vector<int32_t> entries(15);
        for (int32_t e = 0; e < 15; ++e) {
            entries[static_cast<size_t>(e)] = e;
        }
        std::shuffle(entries.begin(), entries.end(), random);
        std::array<int32_t, SHAPE_PIXELS> shape{};
        for (int32_t i = 0; i < SHAPE_PIXELS; ++i) {
            shape[static_cast<size_t>(i)] = entries[static_cast<size_t>(i < count ? i : static_cast<int32_t>(random() % count))];
        }
        for (int32_t h = 0; h < k; ++h) {
            const bool left_right = random() & 1;
            tile_pixels tile{};
            for (int32_t i = 0; i < SHAPE_PIXELS; ++i) {
                const int32_t x = left_right ? 7 - i % 8 : i % 8;
                tile[static_cast<size_t>(i)] = colour(h, shape[static_cast<size_t>((i / 8) * 8 + x)]);
            }
            pixels.push_back(tile);
        }
    }
    std::vector<colour_set> sets;
    std::vector<swap_tile> tiles(pixels.size());
    for (size_t t = 0; t < pixels.size(); ++t) {
        ASSERT_TRUE(shape_of_tile(pixels[t].data(), 0x000, &tiles[t].shape));
        sets.push_back(make_set(colour_list(tiles[t].shape.colours, tiles[t].shape.colours + tiles[t].shape.colour_count)));
        tiles[t].weight = 1;
    }
    planned run = run_plan(sets, 15);
    ASSERT_EQ(run.plan->palette_count, k);
    for (size_t t = 0; t < tiles.size(); ++t) {
        tiles[t].palette = run.plan->set_palette[t];
    }
    const palette_plan before = *run.plan;
    EXPECT_GT(stored_tiles(pixels, tiles, *run.plan), static_cast<size_t>(shapes + 15));
    auto workspace = std::make_unique<swap_workspace>();
    EXPECT_EQ(order_palette_colours(tiles.data(), static_cast<int32_t>(tiles.size()), run.plan.get(), workspace.get()),
              (k - 1) * shapes + (k - 1) * 15);
    EXPECT_EQ(stored_tiles(pixels, tiles, *run.plan), static_cast<size_t>(shapes + 15));
    // The tiles in another order: the same colour order.
    std::vector<swap_tile> shuffled_tiles = tiles;
    std::shuffle(shuffled_tiles.begin(), shuffled_tiles.end(), random);
    auto again = std::make_unique<palette_plan>(before);
    order_palette_colours(shuffled_tiles.data(), static_cast<int32_t>(shuffled_tiles.size()), again.get(),
                          workspace.get());
    EXPECT_EQ(plan_palettes_of(*again), plan_palettes_of(*run.plan));
}

TEST(swap_order, malformed_tiles_leave_the_plan_untouched)
{
    planned run = run_plan(make_sets({{0x111, 0x222}, {0x444, 0x555, 0x666}}), 3);
    swap_tile good = make_swap_tile(halves(0x111, 0x222, 0x111), *run.plan, {0x111, 0x222}, 1);
    swap_tile wrong_palette = good;
    wrong_palette.palette = 2;
    swap_tile foreign_colour = good;
    foreign_colour.palette = 1; // 0x111 is not in palette 1
    auto workspace = std::make_unique<swap_workspace>();
    const std::vector<colour_list> before = plan_palettes_of(*run.plan);
    for (const swap_tile& bad : {wrong_palette, foreign_colour}) {
        EXPECT_EQ(order_palette_colours(&bad, 1, run.plan.get(), workspace.get()), -1);
        EXPECT_EQ(plan_palettes_of(*run.plan), before);
    }
    EXPECT_EQ(order_palette_colours(&good, -1, run.plan.get(), workspace.get()), -1);
}

} // namespace
