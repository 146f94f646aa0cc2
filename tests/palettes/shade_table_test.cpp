// The mono shade table: the levels used, ascending, matched exactly when at
// most 8; refused with what was found otherwise; and the LCD level of a
// colour.
#include "palettes/shade_table.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks how a set of LCD levels becomes a shade table and how a level is looked up in it again.
// Each table test turns its levels into a mask with bit n set for level n, so {3, 9} gives 0x208
// and the order of the list is lost; choose_shade_table fills the table from that mask, and
// shade_entry_of then searches the filled table. The colour test stands apart and needs no table.
uint32_t levels(const std::vector<int>& used)
{
    uint32_t mask = 0;
    for (int level : used) {
        mask |= 1u << level;
    }
    return mask;
}

std::vector<int> table_levels(const shade_table& table)
{
    return std::vector<int>(table.level, table.level + SHADE_TABLE_ENTRIES);
}

TEST(shade_table, used_levels_ascending_then_the_darkest_repeated)
{
    struct table_case {
        const char* name;
        std::vector<int> used;
        std::vector<int> table;
    };
    const table_case cases[] = {
        {"white and black", {15, 0}, {0, 15, 15, 15, 15, 15, 15, 15}},
        {"eight levels exactly", {1, 3, 5, 7, 9, 11, 13, 14}, {1, 3, 5, 7, 9, 11, 13, 14}},
        {"one grey", {6}, {6, 6, 6, 6, 6, 6, 6, 6}},
        {"nothing used", {}, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const table_case& c : cases) {
        SCOPED_TRACE(c.name);
        shade_table table{};
        choose_shade_table(levels(c.used), &table);
        EXPECT_TRUE(table.fits);
        // The repeated entries are not counted: one grey fills all eight entries but counts as 1,
        // and an empty mask fits with 0 levels found.
        EXPECT_EQ(table.levels_found, static_cast<int32_t>(c.used.size()));
        EXPECT_EQ(table_levels(table), c.table);
        for (int level : c.used) {
            const int32_t entry = shade_entry_of(&table, level);
            // Stops the test before an entry of -1 could index the array below.
            ASSERT_GE(entry, 0);
            EXPECT_EQ(table.level[entry], level);
        }
    }
}

TEST(shade_table, nine_levels_are_refused_with_the_levels_found)
{
    shade_table table{};
    choose_shade_table(levels({0, 2, 4, 6, 8, 10, 12, 14, 15}), &table);
    EXPECT_FALSE(table.fits);
    EXPECT_EQ(table.levels_found, 9);
    EXPECT_EQ(std::vector<int>(table.found, table.found + 9), (std::vector<int>{0, 2, 4, 6, 8, 10, 12, 14, 15}));
    // Level 0 was among the levels found, yet a refused table gives no entry even for it.
    EXPECT_EQ(shade_entry_of(&table, 0), -1);
}

TEST(shade_table, a_level_not_in_the_table_has_no_entry)
{
    shade_table table{};
    choose_shade_table(levels({3, 9}), &table);
    EXPECT_EQ(shade_entry_of(&table, 3), 0);
    EXPECT_EQ(shade_entry_of(&table, 9), 1);
    // 4 lies between the two levels present and still gets -1: the nearest entry is not taken.
    EXPECT_EQ(shade_entry_of(&table, 4), -1);
    // Bits above level 15 are ignored.
    choose_shade_table(levels({3}) | 0xFFFF0000u, &table);
    EXPECT_EQ(table.levels_found, 1);
}

TEST(shade_table, lcd_levels_of_colours)
{
    struct level_case {
        uint16_t colour;
        int32_t level;
    };
    // brightness = (299 R + 587 G + 114 B + 500) / 1000 over 4-bit channels.
    const level_case cases[] = {
        {0xFFF, 0},  // white: brightness 15
        {0x000, 15}, // black
        {0xF00, 11}, // (4485 + 500) / 1000 = 4
        {0x0F0, 6},  // (8805 + 500) / 1000 = 9
        {0x00F, 13}, // (1710 + 500) / 1000 = 2
        {0x888, 7},  // (8000 + 500) / 1000 = 8
        {0x111, 14}, // (1000 + 500) / 1000 = 1
    };
    for (const level_case& c : cases) {
        EXPECT_EQ(mono_lcd_level(c.colour), c.level) << std::hex << c.colour;
    }
}

} // namespace
