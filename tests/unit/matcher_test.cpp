#include "tilemap/tile_store.h"

#include "support/bmp_builder.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using tile = std::array<uint8_t, 32>;

tile random_tile(uint32_t seed)
{
    std::mt19937 random(seed);
    tile t{};
    for (uint8_t& b : t) {
        b = static_cast<uint8_t>(random());
    }
    return t;
}

tile mirrored(const tile& t, bool hflip, bool vflip)
{
    tile m{};
    for (int r = 0; r < 8; ++r) {
        for (int b = 0; b < 4; ++b) {
            uint8_t byte = t[4 * (vflip ? 7 - r : r) + (hflip ? 3 - b : b)];
            m[4 * r + b] = hflip ? static_cast<uint8_t>(byte << 4 | byte >> 4) : byte;
        }
    }
    return m;
}

tile_store tiles;

void store(int32_t slot, const tile& t)
{
    store_tile(&tiles, slot, t.data());
}

int32_t find_tile_match(int32_t candidate_slot)
{
    return find_tile_match(&tiles, candidate_slot);
}

TEST(find_tile_match, the_first_slot_never_matches)
{
    store(0, random_tile(1));
    EXPECT_EQ(TILE_NO_MATCH, find_tile_match(0));
    EXPECT_EQ(TILE_NO_MATCH, find_tile_match(-5));
}

TEST(find_tile_match, finds_each_mirror_image_of_a_stored_tile)
{
    tile t = random_tile(2);
    store(0, t);
    const struct {
        bool hflip, vflip;
        int32_t entry;
    } cases[] = {{false, false, 0x0000}, {true, false, 0x4000}, {false, true, 0x8000}, {true, true, 0xC000}};
    for (const auto& c : cases) {
        store(1, mirrored(t, c.hflip, c.vflip));
        EXPECT_EQ(c.entry, find_tile_match(1)) << c.hflip << c.vflip;
    }
    store(1, random_tile(3));
    EXPECT_EQ(TILE_NO_MATCH, find_tile_match(1));
}

TEST(find_tile_match, a_left_right_mirror_reverses_bytes_and_swaps_nibbles)
{
    tile t{};
    for (int r = 0; r < 8; ++r) {
        t[4 * r + 0] = 0x12;
        t[4 * r + 1] = 0x34;
        t[4 * r + 2] = 0x56;
        t[4 * r + 3] = 0x78;
    }
    tile m{};
    for (int r = 0; r < 8; ++r) {
        m[4 * r + 0] = 0x87;
        m[4 * r + 1] = 0x65;
        m[4 * r + 2] = 0x43;
        m[4 * r + 3] = 0x21;
    }
    store(0, t);
    store(1, m);
    EXPECT_EQ(MAP_HFLIP, find_tile_match(1));
}

TEST(find_tile_match, never_compares_the_candidate_with_itself)
{
    tile plain{};
    plain.fill(0x55);
    store(0, random_tile(4));
    store(1, plain);
    EXPECT_EQ(TILE_NO_MATCH, find_tile_match(1));
    store(2, plain);
    EXPECT_EQ(1, find_tile_match(2)); // one colour: found unchanged, no flag
}

TEST(find_tile_match, the_lowest_slot_wins_whatever_the_flip)
{
    tile t = random_tile(5);
    store(0, mirrored(t, false, true));
    store(1, t);
    store(2, t);
    EXPECT_EQ(0x8000, find_tile_match(2));
}

TEST(find_tile_match, at_one_slot_unchanged_comes_before_the_mirrors)
{
    // A tile that is its own left-right mirror image: no flag for a repeat,
    // MAP_VFLIP alone for its top-bottom mirror image.
    tile symmetric = random_tile(6);
    for (int r = 0; r < 8; ++r) {
        for (int b = 0; b < 2; ++b) {
            uint8_t byte = symmetric[4 * r + b];
            symmetric[4 * r + 3 - b] = static_cast<uint8_t>(byte << 4 | byte >> 4);
        }
    }
    ASSERT_EQ(symmetric, mirrored(symmetric, true, false));
    store(0, symmetric);
    store(1, symmetric);
    EXPECT_EQ(0, find_tile_match(1));
    store(1, mirrored(symmetric, false, true));
    EXPECT_EQ(MAP_VFLIP, find_tile_match(1));

    // A tile left unchanged by a half turn: a candidate that is both its
    // mirror images gets MAP_HFLIP alone.
    tile half_turn = random_tile(7);
    tile turned = mirrored(half_turn, true, true);
    for (int i = 0; i < 16; ++i) {
        half_turn[31 - i] = turned[31 - i];
    }
    ASSERT_EQ(half_turn, mirrored(half_turn, true, true));
    ASSERT_NE(half_turn, mirrored(half_turn, true, false));
    store(0, half_turn);
    store(1, mirrored(half_turn, true, false));
    EXPECT_EQ(MAP_HFLIP, find_tile_match(1));
}

TEST(find_tile_match, keeps_the_slot_number_in_the_low_14_bits)
{
    tile t = random_tile(8);
    for (int32_t slot = 0; slot < 5; ++slot) {
        store(slot, random_tile(100 + static_cast<uint32_t>(slot)));
    }
    store(3, t);
    store(5, mirrored(t, true, false));
    EXPECT_EQ(0x4003, find_tile_match(5));

    store(3, random_tile(200));
    store(5, t);
    store(6, mirrored(t, true, true));
    EXPECT_EQ(0xC005, find_tile_match(6));
}

TEST(find_tile_match, searches_a_full_store)
{
    for (int32_t slot = 0; slot < 1024; ++slot) {
        store(slot, random_tile(1000 + static_cast<uint32_t>(slot)));
    }
    store(1024, random_tile(5000));
    EXPECT_EQ(TILE_NO_MATCH, find_tile_match(1024));
    store(1024, mirrored(random_tile(1000 + 1023), false, true));
    EXPECT_EQ(1023 | MAP_VFLIP, find_tile_match(1024));
    store(1024, random_tile(1000 + 517));
    EXPECT_EQ(517, find_tile_match(1024));
}

TEST(find_tile_match, tiles_differing_only_in_their_last_byte_stay_apart)
{
    tile t = random_tile(9);
    store(0, t);
    tile other = t;
    other[31] ^= 1;
    store(1, other);
    EXPECT_EQ(TILE_NO_MATCH, find_tile_match(1));
}

// Stored tiles that agree with the candidate's images in all rows but one
// make the scan's quick test pass and the full comparison fail, slot after
// slot; the match behind them must still be found, at the lowest slot.
TEST(find_tile_match, finds_the_match_behind_many_near_misses)
{
    const struct {
        int near_misses;
        int differing_row;
    } cases[] = {{8, 7}, {8, 0}, {16, 7}, {16, 3}, {40, 5}, {200, 7}, {200, 1}};
    for (const auto& c : cases) {
        tile t = random_tile(11);
        for (int32_t slot = 0; slot < c.near_misses; ++slot) {
            tile near = mirrored(t, slot % 2 == 1, slot % 3 == 1);
            near[4 * c.differing_row + slot % 4] ^= static_cast<uint8_t>(1 + slot % 255);
            store(slot, near);
        }
        store(c.near_misses, mirrored(t, true, false));
        store(c.near_misses + 1, t);
        store(c.near_misses + 2, t);
        EXPECT_EQ(c.near_misses | MAP_HFLIP, find_tile_match(c.near_misses + 2))
            << c.near_misses << " near misses, row " << c.differing_row;
    }
}

} // namespace
