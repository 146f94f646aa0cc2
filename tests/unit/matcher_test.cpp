// The map search, once for every scan this processor runs: the known cases,
// then each scan against a plain search written here on the same stores.
#include "tilemap/tile_map.h"
#include "tilemap/tile_mirror.h"
#include "tilemap/tile_store.h"

#include "support/bmp_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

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

// Every test runs once for each scan, with the name of the scan; a scan this
// processor or build lacks is skipped.
class match : public testing::TestWithParam<probe_scan> {
protected:
    void SetUp() override
    {
        if (!probe_scan_available(GetParam())) {
            GTEST_SKIP() << "this processor or build has no such scan";
        }
    }

    // The answer of the scan under test, from the shared store.
    int32_t find_tile_match(int32_t candidate_slot) const
    {
        return find_tile_match_using(&tiles, candidate_slot, GetParam());
    }
};

TEST_P(match, the_first_slot_never_matches)
{
    store(0, random_tile(1));
    EXPECT_EQ(TILE_NO_MATCH, find_tile_match(0));
    EXPECT_EQ(TILE_NO_MATCH, find_tile_match(-5));
}

TEST_P(match, finds_each_mirror_image_of_a_stored_tile)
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

TEST_P(match, a_left_right_mirror_reverses_bytes_and_swaps_nibbles)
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

TEST_P(match, never_compares_the_candidate_with_itself)
{
    tile plain{};
    plain.fill(0x55);
    store(0, random_tile(4));
    store(1, plain);
    EXPECT_EQ(TILE_NO_MATCH, find_tile_match(1));
    store(2, plain);
    EXPECT_EQ(1, find_tile_match(2)); // one colour: found unchanged, no flag
}

TEST_P(match, the_lowest_slot_wins_whatever_the_flip)
{
    tile t = random_tile(5);
    store(0, mirrored(t, false, true));
    store(1, t);
    store(2, t);
    EXPECT_EQ(0x8000, find_tile_match(2));
}

TEST_P(match, at_one_slot_unchanged_comes_before_the_mirrors)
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

TEST_P(match, keeps_the_slot_number_in_the_low_14_bits)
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

TEST_P(match, searches_a_full_store)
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

TEST_P(match, tiles_differing_only_in_their_last_byte_stay_apart)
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
TEST_P(match, finds_the_match_behind_many_near_misses)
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

// The reference: every slot below the candidate in order, each with the
// candidate's four images in order, compared byte for byte. It reads the
// tiles alone, never the row arrays the scans read.
constexpr int32_t IMAGE_FLAGS[4] = {0x0000, 0x4000, 0x8000, 0xC000};

std::array<tile, 4> images_of(const tile& t)
{
    return {t, mirrored(t, true, false), mirrored(t, false, true), mirrored(t, true, true)};
}

tile tile_in(const tile_store& s, int32_t slot)
{
    tile t{};
    std::memcpy(t.data(), s.slots[slot].bytes, t.size());
    return t;
}

int32_t reference_match(const tile_store& s, int32_t candidate_slot)
{
    if (candidate_slot <= 0) {
        return TILE_NO_MATCH;
    }
    const std::array<tile, 4> images = images_of(tile_in(s, candidate_slot));
    for (int32_t slot = 0; slot < candidate_slot; ++slot) {
        for (int k = 0; k < 4; ++k) {
            if (std::memcmp(s.slots[slot].bytes, images[k].data(), images[k].size()) == 0) {
                return slot | IMAGE_FLAGS[k];
            }
        }
    }
    return TILE_NO_MATCH;
}

std::string entry_text(int32_t entry)
{
    if (entry == TILE_NO_MATCH) {
        return "no match";
    }
    std::ostringstream text;
    text << "slot " << (entry & 0x3FFF) << " flags 0x" << std::hex << (entry & 0xC000);
    return text.str();
}

// A zeroed store of its own for each test; the row arrays past the last
// stored slot hold whatever the test leaves there.
std::unique_ptr<tile_store> empty_store()
{
    return std::unique_ptr<tile_store>(new tile_store());
}

void put(tile_store* s, int32_t slot, const tile& t)
{
    store_tile(s, slot, t.data());
}

tile random_tile(std::mt19937& random)
{
    return random_tile(static_cast<uint32_t>(random()));
}

tile with_flips(const tile& t, int flips)
{
    return mirrored(t, (flips & 1) != 0, (flips & 2) != 0);
}

// `t` with every row named in the bit set `rows` changed, by one byte in it.
tile changed_rows(const tile& t, unsigned rows, std::mt19937& random)
{
    tile changed = t;
    for (int r = 0; r < 8; ++r) {
        if ((rows >> r & 1) != 0) {
            changed[4 * r + random() % 4] ^= static_cast<uint8_t>(1 + random() % 255);
        }
    }
    return changed;
}

uint8_t swap_nibbles(uint8_t byte)
{
    return static_cast<uint8_t>(byte << 4 | byte >> 4);
}

// A tile of eight rows each one of four row patterns: the rows of unrelated
// tiles agree all the time, so the probe passes slot after slot.
tile patterned_tile(const std::array<uint32_t, 4>& patterns, std::mt19937& random)
{
    tile t{};
    for (int r = 0; r < 8; ++r) {
        uint32_t row = patterns[random() % 4];
        std::memcpy(t.data() + 4 * r, &row, 4);
    }
    return t;
}

std::array<uint32_t, 4> row_patterns(std::mt19937& random)
{
    return {static_cast<uint32_t>(random()), static_cast<uint32_t>(random()), static_cast<uint32_t>(random()),
            static_cast<uint32_t>(random())};
}

class reference : public match {
protected:
    // The scan's answer at `candidate_slot` against the reference's; the
    // first few differences of a test are reported with `context`.
    bool agrees(const tile_store& s, int32_t candidate_slot, const std::string& context)
    {
        const int32_t expected = reference_match(s, candidate_slot);
        const int32_t found = find_tile_match_using(&s, candidate_slot, GetParam());
        if (found == expected) {
            return true;
        }
        if (++reported_ <= 5) {
            ADD_FAILURE() << context << ", candidate in slot " << candidate_slot << ": the reference gives "
                          << entry_text(expected) << ", the scan " << entry_text(found);
        }
        return false;
    }

private:
    int reported_ = 0;
};

// Stores grown a tile at a time, each new tile looked up among those below
// it at once, up to the full store (candidate in slot 1024).
enum tile_source { unrelated, pool_mirrored, earlier_copied, shared_rows };

struct store_case {
    const char* name;
    tile_source source;
    uint32_t seed;
    int32_t least_matches; // the case is meant to match this often at least
};

const store_case STORE_CASES[] = {
    {"unrelated random tiles", unrelated, 101, 0},
    {"12 tiles, some symmetric, mirrored at random", pool_mirrored, 102, 900},
    {"earlier tiles copied or nearly, mirrored at random", earlier_copied, 103, 400},
    {"rows from 4 patterns, and copies", shared_rows, 104, 300},
};

std::vector<tile> tile_pool(std::mt19937& random)
{
    std::vector<tile> pool;
    for (int n = 0; n < 12; ++n) {
        pool.push_back(random_tile(random));
    }
    // Symmetric left-right, top-bottom, under a half turn, and one colour.
    for (int r = 0; r < 8; ++r) {
        for (int b = 0; b < 2; ++b) {
            pool[0][4 * r + 3 - b] = swap_nibbles(pool[0][4 * r + b]);
        }
        if (r >= 4) {
            std::memcpy(&pool[1][4 * r], &pool[1][4 * (7 - r)], 4);
        }
    }
    for (int i = 16; i < 32; ++i) {
        pool[2][i] = swap_nibbles(pool[2][31 - i]);
    }
    pool[3].fill(0xAA);
    return pool;
}

tile next_tile(const store_case& c, const tile_store& s, int32_t slot, const std::vector<tile>& pool,
               const std::array<uint32_t, 4>& patterns, std::mt19937& random)
{
    const int flips = static_cast<int>(random() % 4);
    const bool copy = slot > 0 && random() % 4 != 0;
    switch (c.source) {
    case unrelated:
        break;
    case pool_mirrored:
        return with_flips(pool[random() % pool.size()], flips);
    case earlier_copied:
        if (copy) {
            tile earlier = with_flips(tile_in(s, static_cast<int32_t>(random() % slot)), flips);
            return random() % 4 == 0 ? changed_rows(earlier, 1u << random() % 8, random) : earlier;
        }
        break;
    case shared_rows:
        if (copy && random() % 2 == 0) {
            return with_flips(tile_in(s, static_cast<int32_t>(random() % slot)), flips);
        }
        return patterned_tile(patterns, random);
    }
    return random_tile(random);
}

TEST_P(reference, stores_grown_tile_by_tile)
{
    for (const store_case& c : STORE_CASES) {
        std::unique_ptr<tile_store> s = empty_store();
        std::mt19937 random(c.seed);
        const std::vector<tile> pool = tile_pool(random);
        const std::array<uint32_t, 4> patterns = row_patterns(random);
        int32_t wrong = 0;
        int32_t matches = 0;
        for (int32_t slot = 0; slot < TILE_STORE_SLOTS; ++slot) {
            put(s.get(), slot, next_tile(c, *s, slot, pool, patterns, random));
            wrong += agrees(*s, slot, c.name) ? 0 : 1;
            matches += reference_match(*s, slot) != TILE_NO_MATCH ? 1 : 0;
        }
        EXPECT_EQ(0, wrong) << c.name;
        EXPECT_GE(matches, c.least_matches) << c.name << ": the case no longer tests what it says";
        if (GetParam() == fastest_probe_scan()) {
            EXPECT_EQ(reference_match(*s, 1024), ::find_tile_match(s.get(), 1024)) << c.name << ", fastest scan";
        }
    }
}

// A full store, then every stored tile in each of its images as the
// candidate in slot 1024.
TEST_P(reference, every_image_of_every_tile_in_a_full_store)
{
    for (const store_case& c : STORE_CASES) {
        std::unique_ptr<tile_store> s = empty_store();
        std::mt19937 random(c.seed + 1000);
        const std::vector<tile> pool = tile_pool(random);
        const std::array<uint32_t, 4> patterns = row_patterns(random);
        for (int32_t slot = 0; slot < 1024; ++slot) {
            put(s.get(), slot, next_tile(c, *s, slot, pool, patterns, random));
        }
        int32_t wrong = 0;
        for (int32_t slot = 0; slot < 1024; ++slot) {
            const std::array<tile, 4> images = images_of(tile_in(*s, slot));
            for (int k = 0; k < 4; ++k) {
                put(s.get(), 1024, images[k]);
                wrong += agrees(*s, 1024, c.name) ? 0 : 1;
            }
        }
        EXPECT_EQ(0, wrong) << c.name;
    }
}

// Whatever order the slots are written in, and however often, the search
// sees the tiles last stored: the row arrays follow the tiles.
TEST_P(reference, a_store_written_over_in_any_order)
{
    std::unique_ptr<tile_store> s = empty_store();
    std::mt19937 random(105);
    const std::array<uint32_t, 4> patterns = row_patterns(random);
    std::vector<int32_t> order(TILE_STORE_SLOTS);
    for (int32_t slot = 0; slot < TILE_STORE_SLOTS; ++slot) {
        order[slot] = slot;
        put(s.get(), slot, patterned_tile(patterns, random));
    }
    std::shuffle(order.begin(), order.end(), random);
    std::vector<tile> final_tiles(TILE_STORE_SLOTS);
    for (int32_t slot = 0; slot < TILE_STORE_SLOTS; ++slot) {
        final_tiles[slot] = random() % 2 == 0 ? random_tile(random) : patterned_tile(patterns, random);
    }
    for (int32_t slot = 1; slot < TILE_STORE_SLOTS; ++slot) {
        if (random() % 2 == 0) {
            final_tiles[slot] = with_flips(final_tiles[random() % slot], static_cast<int>(random() % 4));
        }
    }
    for (int32_t slot : order) {
        put(s.get(), slot, random_tile(random));
        put(s.get(), slot, final_tiles[slot]);
    }
    int32_t wrong = 0;
    for (int32_t slot = 0; slot < TILE_STORE_SLOTS; ++slot) {
        ASSERT_EQ(final_tiles[slot], tile_in(*s, slot));
        wrong += agrees(*s, slot, "written over in random order") ? 0 : 1;
    }
    EXPECT_EQ(0, wrong);
}

// The map step over a long run, against a map kept here: each repeat is
// overwritten by the next candidate in the same slot, until the store is
// full.
TEST_P(reference, map_steps_give_the_reference_entries)
{
    std::unique_ptr<tile_store> s = empty_store();
    std::mt19937 random(106);
    const std::array<uint32_t, 4> patterns = row_patterns(random);
    tile_map_state state{s.get(), GetParam(), 0, 0};
    std::vector<tile> uniques;
    int32_t removed = 0;
    int32_t wrong = 0;
    for (int32_t position = 0; uniques.size() < TILE_STORE_SLOTS; ++position) {
        tile t;
        if (!uniques.empty() && random() % 3 != 0) {
            t = with_flips(uniques[random() % uniques.size()], static_cast<int>(random() % 4));
            if (random() % 5 == 0) {
                t = changed_rows(t, 1u << random() % 8, random);
            }
        } else {
            t = random() % 2 == 0 ? random_tile(random) : patterned_tile(patterns, random);
        }
        int32_t expected = TILE_NO_MATCH;
        const std::array<tile, 4> images = images_of(t);
        for (size_t u = 0; u < uniques.size() && expected == TILE_NO_MATCH; ++u) {
            for (int k = 0; k < 4 && expected == TILE_NO_MATCH; ++k) {
                if (uniques[u] == images[k]) {
                    expected = static_cast<int32_t>(u) | IMAGE_FLAGS[k];
                }
            }
        }
        uint16_t entry = 0xFFFF;
        const map_step step = map_tile(&state, t.data(), &entry);
        const map_step expected_step = expected == TILE_NO_MATCH ? map_new_tile : map_repeat;
        if (expected == TILE_NO_MATCH) {
            expected = static_cast<int32_t>(uniques.size());
            uniques.push_back(t);
        } else {
            removed += 1;
        }
        if ((step != expected_step || entry != expected) && ++wrong <= 5) {
            ADD_FAILURE() << "position " << position << ": expected " << entry_text(expected) << ", found "
                          << (step == map_store_full ? std::string("a full store") : entry_text(entry));
        }
    }
    EXPECT_EQ(0, wrong);
    EXPECT_EQ(TILE_STORE_SLOTS, state.unique_count);
    EXPECT_EQ(removed, state.removed_count);
    EXPECT_GE(removed, 1000) << "the run no longer repeats often";
    uint16_t entry = 0;
    EXPECT_EQ(map_store_full, map_tile(&state, uniques[0].data(), &entry));
}

// A match in every lane of a step, the candidate in every lane too: the
// match in slot `m` is an image of the candidate, the next slot holds
// another image of it, and `near` slots below `m` pass the probe and fail
// the full comparison, so the scan goes on from each slot above them.
TEST_P(reference, a_match_in_every_lane)
{
    std::unique_ptr<tile_store> s = empty_store();
    std::mt19937 random(107);
    std::vector<tile> background(TILE_STORE_SLOTS);
    for (int32_t slot = 0; slot < TILE_STORE_SLOTS; ++slot) {
        background[slot] = random_tile(random);
        put(s.get(), slot, background[slot]);
    }
    std::vector<int32_t> match_slots;
    for (int32_t m = 0; m <= 40; ++m) {
        match_slots.push_back(m);
    }
    for (int32_t m = 1016; m <= 1023; ++m) {
        match_slots.push_back(m);
    }
    int32_t wrong = 0;
    for (int32_t m : match_slots) {
        for (int32_t candidate = m + 1; candidate <= std::min(m + 16, 1024); ++candidate) {
            for (int32_t near : {0, 1, 2, 5, 7}) {
                const tile t = random_tile(random);
                const int k = static_cast<int>(random() % 4);
                const std::array<tile, 4> images = images_of(t);
                const int32_t lowest = std::max(0, m - near);
                for (int32_t slot = lowest; slot < m; ++slot) {
                    put(s.get(), slot, changed_rows(images[random() % 4], 1u << (1 + random() % 7), random));
                }
                put(s.get(), m, images[k]);
                if (m + 1 < candidate) {
                    put(s.get(), m + 1, images[(k + 1) % 4]);
                }
                put(s.get(), candidate, t);
                const std::string context = "match in slot " + std::to_string(m) + ", " + std::to_string(near) +
                                            " near misses below it";
                EXPECT_EQ(m | IMAGE_FLAGS[k], reference_match(*s, candidate)) << context;
                wrong += agrees(*s, candidate, context) ? 0 : 1;
                for (int32_t slot = lowest; slot <= candidate; ++slot) {
                    put(s.get(), slot, background[slot]);
                }
            }
        }
    }
    EXPECT_EQ(0, wrong);
}

// The mirror key of row `r` of `t`, as the store keeps it.
uint32_t row_key_of(const tile& t, int r)
{
    uint32_t row;
    std::memcpy(&row, t.data() + 4 * r, 4);
    return row_mirror_key(row);
}

// Past the candidate's slot the key arrays are read a turn at a time: fill
// every entry there with the keys of the candidate's own rows, of each image
// in turn, and every slot above the candidate with its images, and none may
// count, whether the probe is still on row 0 (unrelated tiles below) or has
// moved (near misses below).
TEST_P(reference, lanes_past_the_candidate_never_count)
{
    std::vector<int32_t> candidates;
    for (int32_t c = 1; c <= 40; ++c) {
        candidates.push_back(c);
    }
    for (int32_t c = 1000; c <= 1024; ++c) {
        candidates.push_back(c);
    }
    std::mt19937 random(108);
    int32_t wrong = 0;
    for (int32_t candidate : candidates) {
        for (bool near_misses : {false, true}) {
            for (bool match_just_below : {false, true}) {
                std::unique_ptr<tile_store> s = empty_store();
                const tile t = random_tile(random);
                const std::array<tile, 4> images = images_of(t);
                for (int32_t slot = 0; slot < candidate; ++slot) {
                    put(s.get(), slot,
                        near_misses ? changed_rows(images[slot % 4], 1u << slot % 8, random) : random_tile(random));
                }
                const int k = static_cast<int>(random() % 4);
                if (match_just_below) {
                    put(s.get(), candidate - 1, images[k]);
                }
                put(s.get(), candidate, t);
                for (int32_t slot = candidate + 1; slot < TILE_STORE_SLOTS; ++slot) {
                    put(s.get(), slot, images[slot % 4]);
                }
                // The candidate's own keys are stale, as in a map run, which
                // keys a candidate only once it is kept.
                const tile stale = random_tile(random);
                for (int r = 0; r < 8; ++r) {
                    s->row_keys[r][candidate] = row_key_of(stale, r);
                    for (int32_t slot = candidate + 1; slot < TILE_STORE_ROW_SLOTS; ++slot) {
                        s->row_keys[r][slot] = row_key_of(images[slot % 4], r);
                    }
                }
                const int32_t expected = match_just_below ? (candidate - 1) | IMAGE_FLAGS[k] : TILE_NO_MATCH;
                const std::string context = std::string(near_misses ? "near misses" : "unrelated tiles") + " below";
                EXPECT_EQ(expected, reference_match(*s, candidate)) << context << ", candidate " << candidate;
                wrong += agrees(*s, candidate, context) ? 0 : 1;
            }
        }
    }
    EXPECT_EQ(0, wrong);
}

// Tiles equal to some of their own mirror images: at one slot several
// images match, and the first in order wins (unchanged, left-right,
// top-bottom, both), whichever lane the slot is in.
enum symmetry { left_right, top_bottom, half_turn, both_axes, one_colour };

tile symmetric_tile(symmetry kind, std::mt19937& random)
{
    tile t = random_tile(random);
    if (kind == one_colour) {
        t.fill(0x33);
        return t;
    }
    if (kind == half_turn) {
        for (int i = 16; i < 32; ++i) {
            t[i] = swap_nibbles(t[31 - i]);
        }
        return t;
    }
    if (kind == left_right || kind == both_axes) {
        for (int r = 0; r < 8; ++r) {
            for (int b = 0; b < 2; ++b) {
                t[4 * r + 3 - b] = swap_nibbles(t[4 * r + b]);
            }
        }
    }
    if (kind == top_bottom || kind == both_axes) {
        for (int r = 4; r < 8; ++r) {
            std::memcpy(&t[4 * r], &t[4 * (7 - r)], 4);
        }
    }
    return t;
}

TEST_P(reference, a_symmetric_tile_takes_the_first_image_that_fits)
{
    const struct {
        const char* name;
        symmetry kind;
        bool equal_to[4];   // the tile equals its image: unchanged, left-right, top-bottom, both
        int32_t flags[4];   // the entry's flags for a candidate that is each image of the tile
    } cases[] = {
        {"left-right", left_right, {true, true, false, false}, {0, 0, 0x8000, 0x8000}},
        {"top-bottom", top_bottom, {true, false, true, false}, {0, 0x4000, 0, 0x4000}},
        {"half turn", half_turn, {true, false, false, true}, {0, 0x4000, 0x4000, 0}},
        {"both axes", both_axes, {true, true, true, true}, {0, 0, 0, 0}},
        {"one colour", one_colour, {true, true, true, true}, {0, 0, 0, 0}},
    };
    std::mt19937 random(109);
    int32_t wrong = 0;
    for (const auto& c : cases) {
        for (int32_t m : {0, 3, 7, 8, 13, 1015, 1016, 1023}) {
            for (int32_t gap : {1, 2, 6, 9}) {
                const int32_t candidate = std::min(m + gap, 1024);
                if (candidate <= m) {
                    continue;
                }
                std::unique_ptr<tile_store> s = empty_store();
                for (int32_t slot = 0; slot < candidate; ++slot) {
                    put(s.get(), slot, random_tile(random));
                }
                const tile symmetric = symmetric_tile(c.kind, random);
                const std::array<tile, 4> images = images_of(symmetric);
                for (int k = 0; k < 4; ++k) {
                    ASSERT_EQ(c.equal_to[k], images[k] == symmetric) << c.name << ", image " << k;
                }
                put(s.get(), m, symmetric);
                for (int f = 0; f < 4; ++f) {
                    put(s.get(), candidate, images[f]);
                    const std::string context = std::string(c.name) + " symmetric, image " + std::to_string(f);
                    EXPECT_EQ(m | c.flags[f], reference_match(*s, candidate)) << context;
                    wrong += agrees(*s, candidate, context) ? 0 : 1;
                }
            }
        }
    }
    EXPECT_EQ(0, wrong);
}

// Several copies of the candidate's images in the store: the lowest slot
// wins, whatever image the copies above it are, in one step or across steps.
TEST_P(reference, the_lowest_of_several_copies_wins)
{
    struct copy {
        int32_t offset; // above the base slot
        int flips;      // the image of the candidate stored there
    };
    const std::vector<std::vector<copy>> cases = {
        {{0, 3}, {1, 0}},
        {{0, 2}, {2, 1}, {7, 0}},
        {{0, 1}, {8, 0}, {16, 2}},
        {{3, 0}, {4, 0}, {5, 0}},
        {{1, 3}, {2, 2}, {3, 1}, {4, 0}},
        {{6, 1}, {7, 3}, {9, 0}, {10, 2}},
    };
    std::mt19937 random(110);
    int32_t wrong = 0;
    for (size_t n = 0; n < cases.size(); ++n) {
        for (int32_t base : {0, 3, 6, 7, 8, 500, 1001}) {
            for (int32_t extra : {1, 4, 7}) {
                int32_t top = 0;
                for (const copy& c : cases[n]) {
                    top = std::max(top, base + c.offset);
                }
                const int32_t candidate = std::min(top + extra, 1024);
                std::unique_ptr<tile_store> s = empty_store();
                for (int32_t slot = 0; slot < candidate; ++slot) {
                    put(s.get(), slot, random_tile(random));
                }
                const tile t = random_tile(random);
                for (const copy& c : cases[n]) {
                    put(s.get(), base + c.offset, with_flips(t, c.flips));
                }
                put(s.get(), candidate, t);
                const std::string context = "copies case " + std::to_string(n) + ", base slot " + std::to_string(base);
                const copy& lowest = cases[n][0];
                EXPECT_EQ((base + lowest.offset) | IMAGE_FLAGS[lowest.flips], reference_match(*s, candidate))
                    << context;
                wrong += agrees(*s, candidate, context) ? 0 : 1;
            }
        }
    }
    EXPECT_EQ(0, wrong);
}

// Stored tiles that agree with an image of the candidate in every row but
// the ones named: they pass the probe on every other row, fail the full
// comparison, and so move the probe, again and again where they differ in
// varying rows. The match behind them must still be found. Differing in
// rows 1 to 6 alone defeats the probe on rows 0 and 7 together.
TEST_P(reference, the_match_behind_near_misses_on_any_row)
{
    const struct {
        const char* name;
        unsigned rows; // the rows that differ; 0: one row a tile, at random
    } kinds[] = {
        {"row 0", 0x01},    {"row 1", 0x02},      {"row 2", 0x04},      {"row 3", 0x08},
        {"row 4", 0x10},    {"row 5", 0x20},      {"row 6", 0x40},      {"row 7", 0x80},
        {"rows 1-6", 0x7E}, {"rows 3 and 4", 0x18}, {"any one row", 0},
    };
    std::mt19937 random(111);
    int32_t wrong = 0;
    for (const auto& kind : kinds) {
        for (int32_t near_misses : {7, 8, 9, 16, 17, 63, 64, 65, 300, 1000}) {
            for (int32_t extra : {1, 3, 8}) {
                const int32_t match_slot = near_misses;
                const int32_t candidate = std::min(match_slot + extra, 1024);
                std::unique_ptr<tile_store> s = empty_store();
                const tile t = random_tile(random);
                const std::array<tile, 4> images = images_of(t);
                for (int32_t slot = 0; slot < near_misses; ++slot) {
                    const unsigned rows = kind.rows != 0 ? kind.rows : 1u << random() % 8;
                    put(s.get(), slot, changed_rows(images[random() % 4], rows, random));
                }
                const int k = static_cast<int>(random() % 4);
                put(s.get(), match_slot, images[k]);
                for (int32_t slot = match_slot + 1; slot < candidate; ++slot) {
                    put(s.get(), slot, changed_rows(images[random() % 4], 1u << random() % 8, random));
                }
                put(s.get(), candidate, t);
                const std::string context =
                    std::string(kind.name) + " differing, " + std::to_string(near_misses) + " near misses";
                EXPECT_EQ(match_slot | IMAGE_FLAGS[k], reference_match(*s, candidate)) << context;
                wrong += agrees(*s, candidate, context) ? 0 : 1;
                // The same near misses with no match behind them.
                put(s.get(), match_slot, changed_rows(images[k], 0x81, random));
                wrong += agrees(*s, candidate, context + ", no match") ? 0 : 1;
                EXPECT_EQ(TILE_NO_MATCH, reference_match(*s, candidate)) << context;
            }
        }
    }
    EXPECT_EQ(0, wrong);
}

std::string scan_name(const testing::TestParamInfo<probe_scan>& info)
{
    switch (info.param) {
    case scan_portable:
        return "portable";
    case scan_sse2:
        return "sse2";
    case scan_avx2:
        return "avx2";
    }
    return "unknown";
}

INSTANTIATE_TEST_SUITE_P(scan, match, testing::Values(scan_portable, scan_sse2, scan_avx2), scan_name);
INSTANTIATE_TEST_SUITE_P(scan, reference, testing::Values(scan_portable, scan_sse2, scan_avx2), scan_name);

} // namespace
