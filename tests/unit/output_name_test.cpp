/*
 * Checks how an output name is made from a path and a suffix: the path is cut at its first dot,
 * even one in a directory, then a dot and the suffix are added. Short paths run through one
 * parameterised test; the tests after it try both sides of the length limit, where a name of 254
 * characters passes and one of 255 is refused.
 */
#include "cli/output_name.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct name_case {
    const char* path;
    const char* suffix;
    const char* expected;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// name_case; without it a failing case is shown as raw bytes.
void PrintTo(const name_case& c, std::ostream* os)
{
    *os << '"' << c.path << "\" " << c.suffix;
}

class output_name_cases : public testing::TestWithParam<name_case> {};

TEST_P(output_name_cases, cuts_after_the_first_dot_of_the_whole_path)
{
    const name_case& c = GetParam();
    char name[OUTPUT_NAME_SIZE];
    ASSERT_TRUE(build_output_name(c.path, c.suffix, name));
    EXPECT_STREQ(c.expected, name);
}

// work.old/title.bmp keeps only work, and ./title.bmp keeps nothing before its dot, which leaves
// .gfx. art/title has no dot, so its directory stays.
INSTANTIATE_TEST_SUITE_P(paths, output_name_cases,
                         testing::Values(name_case{"title.bmp", "gfx", "title.gfx"},
                                         name_case{"title.bmp", "pal", "title.pal"},
                                         name_case{"title.bmp", "map", "title.map"},
                                         name_case{"my.tiles.bmp", "gfx", "my.gfx"},
                                         name_case{"work.old/title.bmp", "map", "work.map"},
                                         name_case{"./title.bmp", "gfx", ".gfx"},
                                         name_case{"../art/title.bmp", "pal", ".pal"},
                                         name_case{"title.dat", "gfx", "title.gfx"},
                                         name_case{"title.", "gfx", "title.gfx"},
                                         name_case{"title", "gfx", "title.gfx"},
                                         name_case{"art/title", "map", "art/title.map"},
                                         name_case{"", "gfx", ".gfx"}));

TEST(output_name, the_longest_path_that_fits_has_254_characters)
{
    char name[OUTPUT_NAME_SIZE];
    std::string path = std::string(250, 'a') + ".bmp"; // 254 characters
    ASSERT_TRUE(build_output_name(path.c_str(), "gfx", name));
    EXPECT_EQ(std::string(250, 'a') + ".gfx", name);

    path = std::string(251, 'a') + ".bmp"; // 255 characters
    // 251 + 4 for .gfx makes 255, one too many; the buffer then holds an empty string, not a
    // shortened name.
    EXPECT_FALSE(build_output_name(path.c_str(), "gfx", name));
    EXPECT_STREQ("", name);
}

TEST(output_name, a_path_without_a_dot_must_leave_room_for_the_added_one)
{
    char name[OUTPUT_NAME_SIZE];
    std::string fits(250, 'b'); // 250 + ".gfx" = 254
    ASSERT_TRUE(build_output_name(fits.c_str(), "gfx", name));
    EXPECT_EQ(fits + ".gfx", name);

    // The path has only 251 characters, but the name would have 255.
    std::string too_long(251, 'b');
    EXPECT_FALSE(build_output_name(too_long.c_str(), "gfx", name));
}

TEST(output_name, a_long_path_with_an_early_dot_gives_its_short_name)
{
    // The limit is on the name: the path may be as long as the system allows.
    char name[OUTPUT_NAME_SIZE];
    std::string path = "a." + std::string(4000, 'c');
    ASSERT_TRUE(build_output_name(path.c_str(), "gfx", name));
    EXPECT_STREQ("a.gfx", name);
    path = std::string(250, 'c') + "." + std::string(300, 'd');
    ASSERT_TRUE(build_output_name(path.c_str(), "pal", name));
    EXPECT_EQ(std::string(250, 'c') + ".pal", name);
    // 251 characters stand before the dot, so the name is refused whatever follows it.
    path = std::string(251, 'c') + "." + std::string(300, 'd');
    EXPECT_FALSE(build_output_name(path.c_str(), "pal", name));
    EXPECT_STREQ("", name);
}

} // namespace
