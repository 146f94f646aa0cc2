// The longest earlier match at each position, from the suffix array, against
// a plain search of every earlier start.
#include "compress/earlier_matches.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Checks find_earlier_matches against a brute-force answer. find supplies the scratch and result
// arrays, expect_longest compares each position with the best that common_length measures over all
// earlier starts, and the last test uses a run whose lengths are known without a search. A match
// may overlap the position it serves, so lengths are bounded by the end of the input and not by
// the offset.
size_t common_length(const std::vector<uint8_t>& input, size_t earlier, size_t position)
{
    size_t length = 0;
    // Checking the later index is enough, as callers pass a start no later than the position. In
    // four equal bytes, start 0 against position 1 gives 3, reading into the match itself.
    while (position + length < input.size() && input[earlier + length] == input[position + length]) {
        ++length;
    }
    return length;
}

// Both vectors are indexed by position. An offset counts back from its position and has meaning
// only where the length is not 0.
struct found_matches {
    std::vector<uint16_t> lengths;
    std::vector<uint16_t> offsets;
};

found_matches find(const std::vector<uint8_t>& input)
{
    const size_t entries = earlier_matches_entries(input.size());
    std::vector<int32_t> order(entries), rank(entries), spare(entries), counts(entries);
    // One entry more than the input needs: the last length holds a marker that expect_longest
    // checks for writes past the end, and the vectors are not empty even for empty input.
    found_matches found{std::vector<uint16_t>(input.size() + 1, 0xBEEF), std::vector<uint16_t>(input.size() + 1)};
    find_earlier_matches(input.data(), input.size(),
                         earlier_matches_scratch{order.data(), rank.data(), spare.data(), counts.data()},
                         found.lengths.data(), found.offsets.data());
    return found;
}

// Every position's length is the longest of all earlier starts, and its
// offset gives that length.
void expect_longest(const std::vector<uint8_t>& input, const std::string& name)
{
    const found_matches found = find(input);
    for (size_t position = 0; position < input.size(); ++position) {
        size_t longest = 0;
        for (size_t earlier = 0; earlier < position; ++earlier) {
            const size_t length = common_length(input, earlier, position);
            longest = length > longest ? length : longest;
        }
        ASSERT_EQ(found.lengths[position], longest) << name << " at " << position;
        // Several starts can tie for the longest match, so the offset is not compared with a fixed
        // value; it only has to reach the same length.
        if (longest > 0) {
            const size_t offset = found.offsets[position];
            // Must come before the next check, where a larger offset would wrap the subtraction
            // around and read outside the input.
            ASSERT_TRUE(offset >= 1 && offset <= position) << name << " at " << position;
            ASSERT_EQ(common_length(input, position - offset, position), longest) << name << " at " << position;
        }
    }
    EXPECT_EQ(found.lengths[input.size()], 0xBEEF) << name << ": nothing written past the input";
}

TEST(earlier_matches, every_length_is_the_longest_of_all_earlier_starts)
{
    // One generator serves all the cases in turn, so adding or reordering an alphabet or size
    // changes the data of the cases after it.
    std::mt19937 random(29);
    for (int alphabet : {1, 2, 3, 4, 16, 256}) {
        for (size_t size : {0, 1, 2, 3, 17, 256, 257, 1500}) {
            std::vector<uint8_t> input(size);
            for (uint8_t& byte : input) {
                byte = static_cast<uint8_t>(random() % alphabet);
            }
            expect_longest(input, "alphabet " + std::to_string(alphabet) + ", " + std::to_string(size) + " bytes");
        }
    }
    // Periods and runs, as maps and tiles repeat.
    std::vector<uint8_t> shaped;
    // Repeats every 21 bytes, the common period of 7 and 3. The 300 zeros that follow are joined
    // by the first two of the last pattern, which makes a run of 302.
    for (int i = 0; i < 600; ++i) {
        shaped.push_back(static_cast<uint8_t>(i % 7 < 5 ? i % 3 : 9));
    }
    shaped.insert(shaped.end(), 300, 0);
    for (int i = 0; i < 400; ++i) {
        shaped.push_back(static_cast<uint8_t>((i / 2) % 5));
    }
    expect_longest(shaped, "periods and runs");
}

TEST(earlier_matches, a_64_kib_run_reaches_the_end_from_each_position)
{
    // The longest input: every length up to 65,535 in 16 bits.
    const std::vector<uint8_t> zeros(EARLIER_MATCHES_LARGEST, 0);
    const found_matches found = find(zeros);
    // Nothing lies before position 0. Position 1 then has the longest match, 65,535, the largest
    // value 16 bits hold.
    EXPECT_EQ(found.lengths[0], 0);
    for (size_t position = 1; position < zeros.size(); ++position) {
        ASSERT_EQ(found.lengths[position], zeros.size() - position) << position;
        ASSERT_EQ(common_length(zeros, position - found.offsets[position], position), zeros.size() - position);
    }
}

} // namespace
