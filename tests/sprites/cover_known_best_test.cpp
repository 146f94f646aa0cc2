// Frames whose fewest cover is known by construction: k opaque 8 x 8 blocks
// at unaligned places, each touching no other, need exactly k sprites (64 k
// pixels, at most 64 a sprite), and the search must find and prove it.
#include "cover_support.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

struct planted {
    test_frame frame;
    int32_t blocks;
};

// Blocks of 8 x 8 at random places, each at least a pixel from every other.
planted plant_blocks(uint32_t seed, int32_t width, int32_t height, int32_t wanted, bool same_content)
{
    std::mt19937 random(seed);
    planted result{blank_frame(width, height), 0};
    std::vector<std::pair<int32_t, int32_t>> places;
    for (int32_t attempt = 0; attempt < 4000 && result.blocks < wanted; ++attempt) {
        const int32_t x = static_cast<int32_t>(random() % (width - 7));
        const int32_t y = static_cast<int32_t>(random() % (height - 7));
        bool apart = true;
        for (const auto& place : places) {
            apart = apart && (x >= place.first + 9 || place.first >= x + 9 || y >= place.second + 9 || place.second >= y + 9);
        }
        if (!apart) {
            continue;
        }
        places.emplace_back(x, y);
        for (int32_t row = 0; row < 8; ++row) {
            for (int32_t column = 0; column < 8; ++column) {
                const uint16_t value = same_content ? static_cast<uint16_t>(1 + (row * 3 + column) % 15)
                                                    : static_cast<uint16_t>(1 + (random() % 15));
                result.frame.pixels[static_cast<size_t>(y + row) * width + x + column] = value;
            }
        }
        ++result.blocks;
    }
    return result;
}

TEST(cover_planted_blocks, every_frame_takes_k_sprites_proven)
{
    const struct {
        int32_t width, height, blocks;
    } sizes[] = {{32, 24, 3}, {64, 64, 12}, {100, 40, 10}, {256, 256, 80}, {256, 64, 40}};
    for (const auto& size : sizes) {
        for (uint32_t seed = 1; seed <= 6; ++seed) {
            SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) + " seed " + std::to_string(seed));
            const planted plant = plant_blocks(seed, size.width, size.height, size.blocks, false);
            const covered run = cover_test_frame(plant.frame, 2000000);
            ASSERT_EQ(run.cover->status, FRAME_COVER_DONE);
            EXPECT_EQ(run.cover->sprite_count, plant.blocks);
            EXPECT_TRUE(run.cover->proven);
            EXPECT_LE(run.cover->lower_bound, run.cover->sprite_count);
            EXPECT_EQ(check_cover_shows_frame(plant.frame, *run.cover, *run.store), "");
        }
    }
}

TEST(cover_planted_blocks, equal_blocks_share_one_tile_and_mirrored_blocks_reuse_it)
{
    const planted plant = plant_blocks(7, 96, 64, 8, true);
    const covered run = cover_test_frame(plant.frame, 2000000);
    ASSERT_EQ(run.cover->status, FRAME_COVER_DONE);
    EXPECT_EQ(run.cover->sprite_count, plant.blocks);
    EXPECT_EQ(run.cover->new_tile_count, 1);
    EXPECT_EQ(check_cover_shows_frame(plant.frame, *run.cover, *run.store), "");

    // The same frame mirrored left to right, against the store of the first:
    // no new tile, every sprite flipped.
    test_frame mirrored = blank_frame(plant.frame.width, plant.frame.height);
    for (int32_t y = 0; y < mirrored.height; ++y) {
        for (int32_t x = 0; x < mirrored.width; ++x) {
            mirrored.pixels[static_cast<size_t>(y) * mirrored.width + x] =
                plant.frame.pixels[static_cast<size_t>(y) * mirrored.width + mirrored.width - 1 - x];
        }
    }
    sprite_tile_store store = *run.store;
    ASSERT_TRUE(keep_frame_tiles(run.cover.get(), &store));
    const covered again = cover_test_frame(mirrored, 2000000, &store);
    ASSERT_EQ(again.cover->status, FRAME_COVER_DONE);
    EXPECT_EQ(again.cover->sprite_count, plant.blocks);
    EXPECT_EQ(again.cover->new_tile_count, 0);
    for (int32_t i = 0; i < again.cover->sprite_count; ++i) {
        EXPECT_EQ(again.cover->sprites[i].flip, SPRITE_FLIP_X);
    }
    EXPECT_EQ(check_cover_shows_frame(mirrored, *again.cover, *again.store), "");
}

TEST(cover_shapes, off_grid_shapes_take_fewer_sprites_than_the_grid)
{
    // A 16 x 16 square at (3, 5): 4 sprites, where the 8-pixel grid needs 9.
    test_frame frame = blank_frame(32, 32);
    fill_block(&frame, 3, 5, 16, 16, 4);
    const covered run = cover_test_frame(frame, 100000);
    EXPECT_EQ(run.cover->sprite_count, 4);
    EXPECT_EQ(run.cover->lower_bound, 4);
    EXPECT_TRUE(run.cover->proven);
    EXPECT_EQ(run.cover->new_tile_count, 1); // every sprite shows the same plain tile
    EXPECT_EQ(check_cover_shows_frame(frame, *run.cover, *run.store), "");
}

TEST(cover_shapes, an_empty_frame_takes_no_sprite)
{
    const test_frame frame = blank_frame(17, 9);
    const covered run = cover_test_frame(frame, 1000);
    EXPECT_EQ(run.cover->status, FRAME_COVER_DONE);
    EXPECT_EQ(run.cover->sprite_count, 0);
    EXPECT_EQ(run.cover->lower_bound, 0);
}

TEST(cover_shapes, a_search_stopped_short_still_covers_and_keeps_its_bound)
{
    std::mt19937 random(11);
    test_frame frame = blank_frame(64, 48);
    for (uint16_t& pixel : frame.pixels) {
        pixel = random() % 3 == 0 ? 5 : 0;
    }
    const covered quick = cover_test_frame(frame, 10);
    EXPECT_EQ(check_cover_shows_frame(frame, *quick.cover, *quick.store), "");
    EXPECT_FALSE(quick.cover->proven);
    EXPECT_LE(quick.cover->lower_bound, quick.cover->sprite_count);
    const covered again = cover_test_frame(frame, 10);
    EXPECT_EQ(again.cover->sprite_count, quick.cover->sprite_count); // counted steps: the same every run
}

TEST(cover_refusals, the_console_limits_are_named)
{
    // 129 separate dots: more than 128 sprites.
    test_frame dots = blank_frame(256, 256);
    for (int32_t i = 0; i < 129; ++i) {
        dots.pixels[static_cast<size_t>((i / 16) * 9 * 256) + (i % 16) * 9] = 1;
    }
    EXPECT_EQ(cover_test_frame(dots, 100000).cover->status, FRAME_COVER_TOO_MANY_SPRITES);
    // A full band of 32 sprites, and one pixel below it: every set holding
    // that pixel takes lines 1-8, so lines 1-7 hold 33 sprites.
    test_frame band = blank_frame(256, 9);
    fill_block(&band, 0, 0, 256, 8, 1);
    band.pixels[static_cast<size_t>(8 * 256) + 3] = 1;
    const covered line = cover_test_frame(band, 100000);
    EXPECT_EQ(line.cover->status, FRAME_COVER_LINE_FULL);
    EXPECT_EQ(line.cover->found, 33);
    EXPECT_EQ(line.cover->where_y, 1);
    // Sixteen colours in one 4 x 4 corner.
    test_frame colours = blank_frame(8, 8);
    for (int32_t i = 0; i < 16; ++i) {
        colours.pixels[static_cast<size_t>(i / 4) * 8 + i % 4] = static_cast<uint16_t>(i + 1);
    }
    const covered many = cover_test_frame(colours, 1000);
    EXPECT_EQ(many.cover->status, FRAME_COVER_TOO_MANY_COLOURS);
    EXPECT_EQ(many.cover->found, 16);
    // A full store and a frame with a new tile.
    sprite_tile_store full;
    clear_tile_store(&full);
    for (int32_t i = 0; i < SPRITE_MOST_TILES; ++i) {
        sprite_tile tile{};
        tile.pixels[0] = static_cast<uint16_t>(i + 100);
        ASSERT_TRUE(add_store_tile(&full, &tile));
    }
    test_frame one = blank_frame(8, 8);
    fill_block(&one, 0, 0, 8, 8, 3);
    EXPECT_EQ(cover_test_frame(one, 1000, &full).cover->status, FRAME_COVER_TILES_FULL);
}

} // namespace
