// Given palettes: each set in the lowest palette holding its colours, with
// the colours' entries as given; a set that fits none refused with the
// colours it misses from its nearest palette.
#include "palettes/given_palettes.h"

#include "plan_support.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

given_palette make_palette(const colour_list& entries, int32_t first_entry = 1)
{
    given_palette palette{};
    palette.entry_count = static_cast<int32_t>(entries.size());
    palette.first_entry = first_entry;
    std::copy(entries.begin(), entries.end(), palette.entries);
    return palette;
}

struct given_run {
    bool accepted;
    std::unique_ptr<given_assignment> assignment;
};

given_run run_given(const std::vector<given_palette>& palettes, const std::vector<colour_set>& sets)
{
    given_run run{false, std::make_unique<given_assignment>()};
    given_request request{palettes.data(), static_cast<int32_t>(palettes.size()), sets.data(),
                          static_cast<int32_t>(sets.size())};
    run.accepted = assign_given_palettes(&request, run.assignment.get());
    return run;
}

// Palette 0 holds 0xF00 and 0x0F0, palette 1 also 0x00F; entry 0 (colour
// zero, 0x000) is no candidate.
const std::vector<given_palette> artist_palettes = {
    make_palette({0x000, 0xF00, 0x0F0, 0x000}),
    make_palette({0x000, 0x00F, 0xF00, 0x0F0, 0xFFF}),
};

TEST(given_palettes, each_set_takes_the_lowest_palette_holding_it)
{
    given_run run = run_given(artist_palettes, make_sets({{0xF00}, {0x0F0, 0xF00}, {0x00F, 0xF00}, {}, {0xFFF}}));
    ASSERT_TRUE(run.accepted);
    EXPECT_EQ(run.assignment->refused_count, 0);
    EXPECT_EQ(std::vector<int16_t>(run.assignment->set_palette, run.assignment->set_palette + 5),
              (std::vector<int16_t>{0, 0, 1, 0, 1}));
}

TEST(given_palettes, entries_are_found_as_given)
{
    EXPECT_EQ(given_entry_of(&artist_palettes[1], 0xF00), 2);
    EXPECT_EQ(given_entry_of(&artist_palettes[1], 0x0F0), 3);
    // Colour zero's value in entry 0 is not an entry a set's colour takes...
    EXPECT_EQ(given_entry_of(&artist_palettes[1], 0x000), -1);
    // ...but a repeat of it further up is, the lowest one.
    EXPECT_EQ(given_entry_of(&artist_palettes[0], 0x000), 3);
    // Mono opaque palettes: all four entries are ordinary.
    const given_palette opaque = make_palette({5, 6, 7, 5}, 0);
    EXPECT_EQ(given_entry_of(&opaque, 5), 0);
    EXPECT_EQ(given_entry_of(&opaque, 8), -1);
}

TEST(given_palettes, a_set_that_fits_none_is_refused_with_its_missing_colours)
{
    // {0xF00, 0x123, 0x456}: palette 0 lacks 0x123 and 0x456, palette 1 the
    // same two; the lowest of the nearest is named. {0x00F, 0x0F0, 0x321}:
    // palette 1 lacks only 0x321.
    given_run run = run_given(artist_palettes, make_sets({{0xF00, 0x123, 0x456}, {0x00F, 0x0F0, 0x321}, {0xF00}}));
    ASSERT_TRUE(run.accepted);
    const given_assignment& a = *run.assignment;
    EXPECT_EQ(a.refused_count, 2);
    EXPECT_EQ(a.set_palette[0], -1);
    EXPECT_EQ(a.nearest_palette[0], 0);
    ASSERT_EQ(a.missing_count[0], 2);
    EXPECT_EQ(a.missing[0][0], 0x123);
    EXPECT_EQ(a.missing[0][1], 0x456);
    EXPECT_EQ(a.set_palette[1], -1);
    EXPECT_EQ(a.nearest_palette[1], 1);
    ASSERT_EQ(a.missing_count[1], 1);
    EXPECT_EQ(a.missing[1][0], 0x321);
    EXPECT_EQ(a.set_palette[2], 0);
    EXPECT_EQ(a.missing_count[2], 0);
}

TEST(given_palettes, missing_colours_are_ascending_whatever_the_set_order)
{
    colour_set unsorted = make_set({0x900, 0x100, 0xF00, 0x500});
    given_run run = run_given(artist_palettes, {unsorted});
    ASSERT_TRUE(run.accepted);
    ASSERT_EQ(run.assignment->missing_count[0], 3);
    EXPECT_EQ(colour_list(run.assignment->missing[0], run.assignment->missing[0] + 3),
              (colour_list{0x100, 0x500, 0x900}));
}

TEST(given_palettes, malformed_requests_are_refused)
{
    std::vector<colour_set> sets = make_sets({{1}});
    const std::vector<given_palette> seventeen(17, make_palette({0, 1}));
    EXPECT_FALSE(run_given({}, sets).accepted);
    EXPECT_FALSE(run_given(seventeen, sets).accepted);
    EXPECT_FALSE(run_given({make_palette({0, 1}, 3)}, sets).accepted); // first entry past the end
    given_palette too_long = make_palette({0, 1});
    too_long.entry_count = 17;
    EXPECT_FALSE(run_given({too_long}, sets).accepted);
    colour_set bad = make_set({1});
    bad.count = -1;
    EXPECT_FALSE(run_given({make_palette({0, 1})}, {bad}).accepted);
}

} // namespace
