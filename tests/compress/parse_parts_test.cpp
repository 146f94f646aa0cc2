// The optimal parse's parts on their own: the beam of arrivals against a
// plain list that keeps the same ones by the same rule, the match finder in
// runs of one byte value, and the polish of a path on known-best instances.
#include "compress/match_finder.h"
#include "compress/parse_beam.h"
#include "compress/parse_polish.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

// The rule, kept plainly: one arrival a key, the cheaper by rank; past the
// beam the candidate takes the first slot of the highest keep rank, if it
// ranks lower.
void keep_plainly(std::vector<parse_arrival>& kept, const parse_arrival& candidate, size_t beam)
{
    for (parse_arrival& here : kept) {
        if (arrival_key(here) == arrival_key(candidate)) {
            if (arrival_rank(candidate) < arrival_rank(here)) {
                here = candidate;
            }
            return;
        }
    }
    if (kept.size() < beam) {
        kept.push_back(candidate);
        return;
    }
    size_t worst = 0;
    for (size_t slot = 1; slot < kept.size(); ++slot) {
        if (arrival_keep_rank(kept[slot]) > arrival_keep_rank(kept[worst])) {
            worst = slot;
        }
    }
    if (arrival_keep_rank(candidate) < arrival_keep_rank(kept[worst])) {
        kept[worst] = candidate;
    }
}

using arrival_fields = std::tuple<uint32_t, uint32_t, uint16_t, uint16_t, uint8_t, uint8_t>;

std::vector<arrival_fields> sorted_fields(const parse_arrival* slots, size_t count)
{
    std::vector<arrival_fields> fields;
    for (size_t i = 0; i < count; ++i) {
        const parse_arrival& a = slots[i];
        fields.emplace_back(a.cost, a.from, a.repeat, a.literals, a.after_match, a.repeat_margin);
    }
    std::sort(fields.begin(), fields.end());
    return fields;
}

struct beam_storage {
    std::vector<parse_arrival> arrivals;
    std::vector<uint8_t> count, worst, tables;
    std::vector<uint32_t> table_keys;
    std::vector<int32_t> ranks;
    parse_beam beam{};

    beam_storage(size_t size, int stride, int width)
        : arrivals((size + 1) * static_cast<size_t>(stride)), count(size + 1), worst(size + 1),
          tables(PARSE_WINDOW * PARSE_TABLE), table_keys(PARSE_WINDOW * PARSE_TABLE),
          ranks(PARSE_WINDOW * PARSE_ARRIVALS)
    {
        beam = parse_beam{
            arrivals.data(), count.data(), worst.data(), tables.data(), table_keys.data(), ranks.data(), size, 0, 0,
            stride,          width};
        parse_beam_start(beam);
    }
};

parse_arrival random_arrival(std::mt19937& random, uint32_t serial, int repeats)
{
    parse_arrival a{};
    a.cost = 1000 + random() % 200;
    a.from = serial; // tells arrivals of equal fields apart
    a.repeat = static_cast<uint16_t>(random() % static_cast<uint32_t>(repeats));
    a.literals = static_cast<uint16_t>(random() % 4);
    a.after_match = static_cast<uint8_t>(a.literals == 0 ? 1 : 0);
    a.run_share = static_cast<uint8_t>(random() % 3);
    a.repeat_margin = static_cast<uint8_t>(random() % 2 == 0 ? 0 : random() % 20);
    return a;
}

TEST(parse_beam, keeps_what_the_plain_rule_keeps_near_and_far_alike)
{
    // Few repeat offsets make keys meet again and collide in the table;
    // many make the beam overflow and drop. Position 5 has a key table,
    // position 5000 (past the window) is scanned.
    for (int repeats : {3, 40, 300, 5000}) {
        for (int width : {1, 4, 64}) {
            std::mt19937 random(static_cast<uint32_t>(repeats * 131 + width));
            beam_storage storage(6000, 64, width);
            std::vector<parse_arrival> near_plain, far_plain;
            for (uint32_t serial = 0; serial < 3000; ++serial) {
                const parse_arrival candidate = random_arrival(random, serial, repeats);
                const bool near = random() % 2 == 0;
                parse_beam_offer(storage.beam, near ? 5 : 5000, candidate);
                keep_plainly(near ? near_plain : far_plain, candidate, static_cast<size_t>(width));
            }
            const parse_arrival* near_slots = storage.arrivals.data() + 5 * 64;
            const parse_arrival* far_slots = storage.arrivals.data() + 5000 * 64;
            EXPECT_EQ(sorted_fields(near_slots, storage.count[5]), sorted_fields(near_plain.data(), near_plain.size()))
                << repeats << " repeat offsets, beam " << width;
            EXPECT_EQ(sorted_fields(far_slots, storage.count[5000]), sorted_fields(far_plain.data(), far_plain.size()))
                << repeats << " repeat offsets, beam " << width;
        }
    }
}

TEST(parse_beam, a_position_entering_the_window_finds_what_came_before)
{
    // Offers made while the position was far, then more once it is near: the
    // key table built on entering must know the first ones.
    std::mt19937 random(7);
    const size_t target = PARSE_WINDOW + 10;
    beam_storage storage(target + 10, 16, 16);
    std::vector<parse_arrival> plain;
    uint32_t serial = 0;
    for (; serial < 400; ++serial) {
        const parse_arrival candidate = random_arrival(random, serial, 30);
        parse_beam_offer(storage.beam, target, candidate);
        keep_plainly(plain, candidate, 16);
    }
    for (size_t position = 1; position <= 20; ++position) {
        parse_beam_advance(storage.beam, position);
    }
    for (; serial < 800; ++serial) {
        const parse_arrival candidate = random_arrival(random, serial, 30);
        parse_beam_offer(storage.beam, target, candidate);
        keep_plainly(plain, candidate, 16);
    }
    EXPECT_EQ(sorted_fields(storage.arrivals.data() + target * 16, storage.count[target]),
              sorted_fields(plain.data(), plain.size()));
}

struct finder_storage {
    std::vector<int32_t> head, chain, run_start;
    std::vector<uint32_t> stamp, known;
    match_finder finder{};

    explicit finder_storage(size_t size)
        : head(MATCH_HEAD_ENTRIES), chain(size + 1), run_start(size + 1), stamp(2 * MATCH_OFFSET_ENTRIES),
          known(2 * MATCH_OFFSET_ENTRIES)
    {
        finder.head = head.data();
        finder.chain = chain.data();
        finder.run_start = run_start.data();
        finder.length_stamp = stamp.data();
        finder.length_known = known.data();
    }
};

TEST(match_finder, a_nearer_shorter_run_is_found_besides_a_farther_longer_one)
{
    // Zeros from 701 on; 50 zeros at 601 (offset 100, reaching 50) and 400
    // at 10 (reaching the whole run, from offset 491). The nearer reaches
    // less but costs less in a byte-offset format: both are candidates.
    std::vector<uint8_t> input(1000);
    std::mt19937 random(3);
    for (uint8_t& byte : input) {
        byte = static_cast<uint8_t>(1 + random() % 255);
    }
    const auto zeros = [&input](size_t from, size_t count) { std::fill_n(input.begin() + from, count, 0); };
    zeros(10, 400);
    zeros(601, 50);
    zeros(701, 200);
    for (uint32_t min_match : {2u, 3u}) {
        finder_storage storage(input.size());
        match_finder_start(storage.finder, input.data(), input.size(), min_match, 65535, 0, 2048, 1024, 0);
        match_candidate found[MATCH_CANDIDATES_MOST];
        match_found count{};
        for (size_t position = 0; position <= 701; ++position) {
            count = match_finder_at(storage.finder, position, found);
        }
        bool near_run = false;
        bool far_run = false;
        for (int i = 0; i < count.nearest; ++i) {
            near_run = near_run || (found[i].offset == 100 && found[i].length == 50);
            far_run = far_run || (found[i].offset == 491 && found[i].length >= 200);
        }
        EXPECT_TRUE(near_run) << "shortest match " << min_match;
        EXPECT_TRUE(far_run) << "shortest match " << min_match;
    }
}

// A format of round costs: a literal 9 bits, a new match 20, a repeat
// match (only after a literal) 4, nothing to end.
struct round_model {
    static constexpr uint32_t MIN_MATCH = 2;
    static constexpr uint32_t MAX_OFFSET = 65535;
    static constexpr bool COUNTS_LITERALS = false;
    static constexpr uint16_t INITIAL_REPEAT = 0;
    uint32_t literal(const parse_arrival&, const uint8_t*, size_t) const { return 9; }
    uint32_t run(uint32_t) const { return 0; }
    bool repeat_allowed(const parse_arrival& from) const { return from.after_match == 0; }
    uint32_t repeat(const parse_arrival&, size_t, uint32_t length) const
    {
        return length >= MIN_MATCH ? 4 : PARSE_NO_COST;
    }
    uint32_t match(const parse_arrival&, uint32_t, uint32_t length) const
    {
        return length >= MIN_MATCH ? 20 : PARSE_NO_COST;
    }
    uint32_t end(const parse_arrival&) const { return 0; }
};

// Literals of 3 bits: a short match costs more than its bytes.
struct cheap_literal_model : round_model {
    uint32_t literal(const parse_arrival&, const uint8_t*, size_t) const { return 3; }
};

// A match of 4 bytes or more costs 30.
struct stepped_model : round_model {
    uint32_t match(const parse_arrival&, uint32_t, uint32_t length) const
    {
        return length < MIN_MATCH ? PARSE_NO_COST : length <= 3 ? 20 : 30;
    }
};

struct polished {
    std::vector<parse_step> steps;
    uint32_t total;
};

template <class Model = round_model>
polished polish(const std::string& text, std::vector<parse_step> steps, uint32_t total)
{
    const std::vector<uint8_t> input(text.begin(), text.end());
    std::vector<parse_step> plan(input.size() + 1);
    std::vector<parse_arrival> states(input.size() + 1);
    size_t count = steps.size();
    steps.resize(input.size() + 1); // room for a path of literals
    polish_path(Model{}, input.data(), input.size(), steps.data(), &count, &total, plan.data(), states.data());
    steps.resize(count);
    return polished{steps, total};
}

std::vector<parse_step> literals(size_t count)
{
    return std::vector<parse_step>(count, parse_step{0, 1, PARSE_LITERAL});
}

TEST(parse_polish, a_match_takes_the_offset_the_next_one_then_repeats)
{
    // "ab" at 8 is at offsets 4 and 8; "da" at 11 only at 8. Taken at 4, the
    // second match codes its offset anew (121 bits); at 8 it repeats (105,
    // the best there is).
    std::vector<parse_step> path = literals(8);
    path.push_back(parse_step{4, 2, PARSE_MATCH});
    path.push_back(parse_step{0, 1, PARSE_LITERAL});
    path.push_back(parse_step{8, 2, PARSE_MATCH});
    const polished result = polish("abcdabfgabWda", path, 8 * 9 + 20 + 9 + 20);
    EXPECT_EQ(result.total, 105u);
    ASSERT_EQ(result.steps.size(), 11u);
    EXPECT_EQ(result.steps[8].offset, 8);
    EXPECT_EQ(result.steps[10].offset, 8);
    EXPECT_EQ(result.steps[10].kind, PARSE_REPEAT);
}

TEST(parse_polish, a_match_is_covered_by_the_next_ones_offset_where_it_reaches)
{
    // "abcd" at 8 is whole at offset 8, but only "ab" at 4, the offset of the
    // "ab" after it: "ab" at 4, two literals, then a repeat (20 + 6 + 4)
    // against the two matches (20 + 20).
    std::vector<parse_step> path = literals(8);
    path.push_back(parse_step{8, 4, PARSE_MATCH});
    path.push_back(parse_step{4, 2, PARSE_MATCH});
    const polished result = polish<cheap_literal_model>("abcdabxyabcdab", path, 8 * 3 + 20 + 20);
    EXPECT_EQ(result.total, 8u * 3 + 20 + 6 + 4);
    ASSERT_EQ(result.steps.size(), 12u);
    EXPECT_EQ(result.steps[8].offset, 4);
    EXPECT_EQ(result.steps[8].length, 2);
    EXPECT_EQ(result.steps[9].kind, PARSE_LITERAL);
    EXPECT_EQ(result.steps[11].kind, PARSE_REPEAT);
}

TEST(parse_polish, a_boundary_between_matches_moves_where_lengths_cost_less)
{
    // "abcd" at 9 (offset 9) then "ef" at 13 (offset 8), where "def" is at
    // offset 8 too: 3 and 3 bytes (20 + 20) against 4 and 2 (30 + 20).
    std::vector<parse_step> path = literals(9);
    path.push_back(parse_step{9, 4, PARSE_MATCH});
    path.push_back(parse_step{8, 2, PARSE_MATCH});
    const polished result = polish<stepped_model>("abcddefxxabcdef", path, 9 * 9 + 30 + 20);
    EXPECT_EQ(result.total, 9u * 9 + 20 + 20);
    ASSERT_EQ(result.steps.size(), 11u);
    EXPECT_EQ(result.steps[9].length, 3);
    EXPECT_EQ(result.steps[10].offset, 8);
    EXPECT_EQ(result.steps[10].length, 3);
}

TEST(parse_polish, a_match_takes_in_the_literal_before_it)
{
    // "xab" repeats at offset 4, but the path took the "x" as a literal: 4
    // literals, one, a match (9 * 5 + 20) against 4 literals and the match.
    std::vector<parse_step> path = literals(5);
    path.push_back(parse_step{4, 2, PARSE_MATCH});
    const polished result = polish("xabcxab", path, 5 * 9 + 20);
    EXPECT_EQ(result.total, 4u * 9 + 20);
    ASSERT_EQ(result.steps.size(), 5u);
    EXPECT_EQ(result.steps[4].length, 3);
}

TEST(parse_polish, a_path_the_model_prices_otherwise_is_left_alone)
{
    std::vector<parse_step> path = literals(5);
    path.push_back(parse_step{4, 2, PARSE_MATCH});
    const polished result = polish("xabcxab", path, 12345);
    EXPECT_EQ(result.total, 12345u);
    EXPECT_EQ(result.steps.size(), 6u);
}

} // namespace
