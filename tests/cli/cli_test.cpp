// The driver as a user meets it: console text, exit status and the files left.
#include "support/bmp_builder.h"
#include "support/platform_skip.h"
#include "support/tool_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Builds the console text of a run that converts: banner, size lines, the lines of the mode, then
// DONE_TEXT. Because it is compared with the whole output, the mode lines passed in also prove
// which mode ran. Refused runs stop at a failure line, so their tests join that line to
// banner_text() themselves.
std::string success_text(int width, int height, const std::string& mode_lines)
{
    return banner_text() + size_lines(width, height) + mode_lines + DONE_TEXT;
}

// An empty argument list gives the banner and usage text on standard output with status 0, unlike
// a path that cannot be opened, which gives 255. The empty listing proves that the run leaves no
// file behind.
TEST(usage, no_argument_prints_the_usage_text_and_succeeds_without_waiting)
{
    scratch_dir dir;
    tool_result run = run_tool(dir.path(), {});
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(banner_text() + USAGE_TEXT, run.output);
    EXPECT_EQ("", run.errors);
    EXPECT_TRUE(dir.listing().empty());
}

// --help, -h and --version as the first argument, when no file has that name.
struct info_case {
    // The full argument list as the tool receives it. It must hold at least one entry, because
    // args[0] labels each failed check.
    std::vector<std::string> args;
    std::string output;
};

// Each case runs in a folder that does hold title.bmp, so the cases with further arguments prove
// that the answer wins over a conversion that could have been done: the listing must still be
// title.bmp alone. The version text comes without the banner, while the help text is the same as
// for a run with no arguments.
TEST(usage, help_and_version_answer_on_standard_output_and_succeed)
{
    const std::string version = "tilvex v" TILVEX_VERSION "\n"
                                "Free software under the MIT licence, copyright the tilvex authors\n";
    const std::string help = banner_text() + USAGE_TEXT;
    for (const info_case& c : {info_case{{"--help"}, help}, info_case{{"-h"}, help}, info_case{{"--version"}, version},
                               info_case{{"--help", "title.bmp", "-map"}, help},
                               info_case{{"--version", "-4col"}, version}}) {
        scratch_dir dir;
        dir.write("title.bmp", make_bmp(blank_picture(8, 8)));
        tool_result run = run_tool(dir.path(), c.args);
        EXPECT_EQ(0, run.status) << c.args[0];
        EXPECT_EQ(c.output, run.output) << c.args[0];
        EXPECT_EQ("", run.errors) << c.args[0];
        EXPECT_EQ(std::vector<std::string>{"title.bmp"}, dir.listing()) << c.args[0];
    }
}

// The counterpart of the test above: once a file of that very name exists, the first argument is a
// path again. The name holds no dot, so the outputs are the whole name plus the extension, as in
// "--help.gfx".
TEST(usage, a_file_named_like_an_answer_is_converted)
{
    for (const char* name : {"--help", "-h", "--version"}) {
        scratch_dir dir;
        picture image = random_picture(16, 8, 3);
        dir.write(name, make_bmp(image));
        tool_result run = run_tool(dir.path(), {name});
        EXPECT_EQ(0, run.status) << name;
        EXPECT_EQ(success_text(16, 8, COLOR_LINES), run.output) << name;
        EXPECT_EQ(expected_color_tiles(image), dir.read(std::string(name) + ".gfx")) << name;
        EXPECT_TRUE(dir.exists(std::string(name) + ".pal")) << name;
    }
}

// Near misses of the three answers (one dash, other letter case, a longer word, no dash) are
// treated as paths. No such file exists in the empty folder, so each one ends with the line for a
// file that cannot be opened and status 255.
TEST(usage, options_that_are_no_answer_still_cannot_be_opened)
{
    for (const char* first : {"-help", "--Help", "-V", "-v", "--versions", "help"}) {
        scratch_dir dir;
        tool_result run = run_tool(dir.path(), {first});
        EXPECT_EQ(255, run.status) << first;
        EXPECT_EQ(banner_text() + cant_open_line(first) + "\n", run.output) << first;
    }
}

// The plain run with no option. The graphics are compared byte for byte with tiles computed from
// the same picture, while the palette is checked here by its size alone.
TEST(color_mode, writes_graphics_and_palette_and_prints_every_line)
{
    scratch_dir dir;
    picture image = random_picture(64, 32, 11);
    bytes bitmap = make_bmp(image);
    dir.write("title.bmp", bitmap);
    tool_result run = run_tool(dir.path(), {"title.bmp"});
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(success_text(64, 32, COLOR_LINES), run.output);
    EXPECT_EQ((std::vector<std::string>{"title.bmp", "title.gfx", "title.pal"}), dir.listing());
    EXPECT_EQ(expected_color_tiles(image), dir.read("title.gfx"));
    EXPECT_EQ(32u, dir.read("title.pal").size());
    // The input is read back to show that the conversion left it untouched.
    EXPECT_EQ(bitmap, dir.read("title.bmp"));
}

// One list of arguments after a.bmp and what the run must leave. files_after has to be in sorted
// order, because the test appends it to "a.bmp" and compares the result with the listing entry by
// entry.
struct option_case {
    std::vector<std::string> options;
    std::vector<std::string> files_after;
    std::string mode_lines;
};

// GoogleTest finds this overload through the type's namespace and uses it to describe a failing
// parameter. The quotes keep an empty option visible, which would otherwise print as nothing.
void PrintTo(const option_case& c, std::ostream* os)
{
    *os << "args:";
    for (const std::string& option : c.options) {
        *os << " '" << option << "'";
    }
}

class option_cases : public testing::TestWithParam<option_case> {};

// The options follow a.bmp, so the first of them is the argument that chooses the mode. Both the
// printed lines and the exact set of files are checked: a mode that printed the right text but
// left an extra a.map or a.pal behind would still fail.
TEST_P(option_cases, only_an_exact_second_argument_selects_a_mode)
{
    scratch_dir dir;
    dir.write("a.bmp", make_bmp(random_picture(16, 8, 3)));
    std::vector<std::string> args = {"a.bmp"};
    args.insert(args.end(), GetParam().options.begin(), GetParam().options.end());
    tool_result run = run_tool(dir.path(), args);
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(success_text(16, 8, GetParam().mode_lines), run.output);
    std::vector<std::string> expected = {"a.bmp"};
    expected.insert(expected.end(), GetParam().files_after.begin(), GetParam().files_after.end());
    EXPECT_EQ(expected, dir.listing());
}

// Map mode prints everything colour mode prints and then the summary of the map, so its text is
// built from COLOR_LINES.
const std::string MAP_LINES = COLOR_LINES + map_summary_line(0);

// The first three cases are the exact spellings. Then come near misses (letter case, missing dash,
// one character more or less, an empty argument), which fall back to colour mode with status 0.
// The last three give two options: the first one alone decides, so "-4col" "-map" writes no map,
// and "x" "-map" stays in colour mode because a later valid option does not replace a wrong one.
INSTANTIATE_TEST_SUITE_P(
    arguments, option_cases,
    testing::Values(option_case{{}, {"a.gfx", "a.pal"}, COLOR_LINES},
                    option_case{{"-map"}, {"a.gfx", "a.map", "a.pal"}, MAP_LINES},
                    option_case{{"-4col"}, {"a.gfx"}, MONO_LINES},
                    option_case{{"-MAP"}, {"a.gfx", "a.pal"}, COLOR_LINES},
                    option_case{{"-4COL"}, {"a.gfx", "a.pal"}, COLOR_LINES},
                    option_case{{"map"}, {"a.gfx", "a.pal"}, COLOR_LINES},
                    option_case{{"-map2"}, {"a.gfx", "a.pal"}, COLOR_LINES},
                    option_case{{"-4co"}, {"a.gfx", "a.pal"}, COLOR_LINES},
                    option_case{{""}, {"a.gfx", "a.pal"}, COLOR_LINES},
                    option_case{{"-4col", "-map"}, {"a.gfx"}, MONO_LINES},
                    option_case{{"-map", "-4col"}, {"a.gfx", "a.map", "a.pal"}, MAP_LINES},
                    option_case{{"x", "-map"}, {"a.gfx", "a.pal"}, COLOR_LINES}));

// Position decides, not spelling: "-map" in first place is the path, and no file has that name.
// The bitmap in second place is not tried instead, so a.bmp stays the only file.
TEST(arguments, an_option_before_the_path_is_taken_as_the_path)
{
    scratch_dir dir;
    dir.write("a.bmp", make_bmp(blank_picture(8, 8)));
    tool_result run = run_tool(dir.path(), {"-map", "a.bmp"});
    EXPECT_EQ(255, run.status);
    EXPECT_EQ(banner_text() + cant_open_line("-map") + "\n", run.output);
    EXPECT_EQ((std::vector<std::string>{"a.bmp"}), dir.listing());
}

TEST(arguments, a_quoted_wildcard_stands_for_the_sorted_matches)
{
    // The second match becomes argument 2: one file converted, in colour mode.
    scratch_dir dir;
    // The two widths tell the files apart. b.bmp is written first and is 8 wide, so size lines for
    // 16 x 8 prove that the matches were sorted and a.bmp was taken, not the first file created.
    dir.write("b.bmp", make_bmp(blank_picture(8, 8)));
    dir.write("a.bmp", make_bmp(blank_picture(16, 8)));
    tool_result run = run_tool(dir.path(), {"*.bmp"});
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(success_text(16, 8, COLOR_LINES), run.output);
    EXPECT_EQ((std::vector<std::string>{"a.bmp", "a.gfx", "a.pal", "b.bmp"}), dir.listing());
}

// With no match the pattern itself becomes the path, and the failure line must repeat it character
// for character, with its "?" and "*" in place.
TEST(arguments, a_wildcard_matching_nothing_arrives_as_typed)
{
    scratch_dir dir;
    tool_result run = run_tool(dir.path(), {"no?such*.bmp"});
    EXPECT_EQ(255, run.status);
    EXPECT_EQ(banner_text() + cant_open_line("no?such*.bmp") + "\n", run.output);
}

// Only the star works as a wildcard here. Read as a character class, "[a]*.bmp" would match a.bmp,
// which is 16 wide; read literally, it matches "[a].bmp", which is 8 wide. The size lines and the
// two existence checks separate the readings.
TEST(arguments, brackets_are_not_patterns)
{
    scratch_dir dir;
    dir.write("[a].bmp", make_bmp(blank_picture(8, 8)));
    dir.write("a.bmp", make_bmp(blank_picture(16, 8)));
    tool_result run = run_tool(dir.path(), {"[a]*.bmp"});
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(success_text(8, 8, COLOR_LINES), run.output);
    EXPECT_TRUE(dir.exists("[a].gfx"));
    EXPECT_FALSE(dir.exists("a.gfx"));
}

// An existing file of the typed name comes before any expansion. Expanded, "a*.bmp" would also
// match ab.bmp, which would become argument 2 and push "-4col" to third place. The run would then
// be in colour mode, so MONO_LINES is what proves that nothing was expanded.
TEST(arguments, a_file_named_like_a_pattern_is_taken_as_typed)
{
    SKIP_ON_WINDOWS("'*' cannot be part of a Windows file name");
    scratch_dir dir;
    dir.write("a*.bmp", make_bmp(blank_picture(8, 8)));
    dir.write("ab.bmp", make_bmp(blank_picture(16, 8)));
    tool_result run = run_tool(dir.path(), {"a*.bmp", "-4col"});
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(success_text(8, 8, MONO_LINES), run.output);
    EXPECT_TRUE(dir.exists("a*.gfx"));
}

// A pattern that matches nothing arrives as it was typed, brackets and all:
// never the form handed to the matcher.
class unmatched_patterns : public testing::TestWithParam<std::string> {};

// The folder holds a.bmp so that a pattern could match if its brackets had a meaning. The expected
// line is built from the same parameter that was passed in, so a changed or escaped form of the
// pattern fails the comparison.
TEST_P(unmatched_patterns, arrive_as_typed)
{
    scratch_dir dir;
    dir.write("a.bmp", make_bmp(blank_picture(8, 8)));
    tool_result run = run_tool(dir.path(), {GetParam()});
    EXPECT_EQ(255, run.status);
    EXPECT_EQ(banner_text() + cant_open_line(GetParam()) + "\n", run.output);
    EXPECT_EQ((std::vector<std::string>{"a.bmp"}), dir.listing());
}

INSTANTIATE_TEST_SUITE_P(arguments, unmatched_patterns,
                         testing::Values("[a]*.bmp", "[!b]*.bmp", "*.none", "sub/*.bmp"));

// The C++ literal "a\\?.bmp" is the pattern a\?.bmp. With the backslash as an escape it would name
// the file a?.bmp, 16 wide; as an ordinary character followed by a wildcard it matches a\x.bmp, 8
// wide. Both files exist, so the size lines show which reading was used.
TEST(arguments, a_backslash_is_no_escape_in_a_pattern)
{
    SKIP_ON_WINDOWS("'\\' separates the folders of a Windows path");
    scratch_dir dir;
    dir.write("a\\x.bmp", make_bmp(blank_picture(8, 8)));
    dir.write("a?.bmp", make_bmp(blank_picture(16, 8)));
    tool_result run = run_tool(dir.path(), {"a\\?.bmp"});
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(success_text(8, 8, COLOR_LINES), run.output);
    EXPECT_TRUE(dir.exists("a\\x.gfx"));
    EXPECT_FALSE(dir.exists("a?.gfx"));
}

// The folder part of the pattern is kept in the matches, so the outputs land beside the input in
// sub. The listing shows the top folder alone: it still holds just c.bmp and sub, which proves
// that nothing was written there and c.bmp was not matched.
TEST(arguments, a_pattern_in_a_folder_matches_there)
{
    scratch_dir dir;
    ASSERT_TRUE(fs::create_directory(dir.file("sub")));
    dir.write("sub/b.bmp", make_bmp(blank_picture(8, 8)));
    dir.write("sub/a.bmp", make_bmp(blank_picture(16, 8)));
    dir.write("c.bmp", make_bmp(blank_picture(8, 8)));
    tool_result run = run_tool(dir.path(), {"sub/?.bmp"});
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(success_text(16, 8, COLOR_LINES), run.output);
    EXPECT_TRUE(dir.exists("sub/a.gfx"));
    EXPECT_TRUE(dir.exists("sub/a.pal"));
    EXPECT_EQ((std::vector<std::string>{"c.bmp", "sub"}), dir.listing());
}

// Hundreds of matches, made in the reverse of their order, from several
// patterns: the first match of the first pattern is converted and the rest
// are ignored, whatever their number.
TEST(arguments, hundreds_of_matches_arrive_sorted)
{
    scratch_dir dir;
    const bytes small = make_bmp(blank_picture(8, 8));
    // Counting down creates p299.bmp first and p000.bmp last. The zeros pad each number to three
    // digits, 7 becoming "007", so that order by name equals order by number. Only p000.bmp is 24
    // wide, which identifies it in the size lines.
    for (int i = 299; i >= 0; --i) {
        std::string number = std::to_string(i);
        dir.write("p" + std::string(3 - number.size(), '0') + number + ".bmp",
                  i == 0 ? make_bmp(blank_picture(24, 8)) : small);
    }
    // Both runs share the folder, and the second overwrites the outputs of the first. Its "-map"
    // comes after all the matches of "p*.bmp", so it is no longer argument 2 and the mode stays
    // colour.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"p*.bmp"},
                                                 std::vector<std::string>{"p*.bmp", "-map", "p?9?.bmp", "*"}}) {
        tool_result run = run_tool(dir.path(), args);
        EXPECT_EQ(0, run.status);
        EXPECT_EQ(success_text(24, 8, COLOR_LINES), run.output);
        EXPECT_EQ("tilvex: 'p001.bmp': a second file (from a pattern?); only 'p000.bmp' is converted, in colour mode: "
                  "convert one file a run, for example: for f in *.bmp; do tilvex \"$f\"; done\n",
                  run.errors);
        std::vector<std::string> listing = dir.listing();
        // 300 bitmaps plus p000.gfx and p000.pal make 302. Any further converted file or a map
        // would raise the count.
        EXPECT_EQ(302u, listing.size());
        EXPECT_EQ("p000.gfx", listing[1]);
        EXPECT_EQ("p000.pal", listing[2]);
    }
}

// One way to damage a valid bitmap and the line that refuses it. change is a plain function
// pointer, so the lambdas in the table must not capture anything.
struct header_failure {
    const char* what;
    void (*change)(bytes*);
    const char* line;
};

void PrintTo(const header_failure& c, std::ostream* os)
{
    *os << c.what;
}

class header_failures : public testing::TestWithParam<header_failure> {};

// Runs each damaged header in all three modes, because the refusal must not depend on the mode. In
// every case the listing, the earlier pic.pal and the bitmap itself have to come out unchanged.
TEST_P(header_failures, refuse_the_bitmap_before_any_output_exists)
{
    for (const char* mode : {"", "-map", "-4col"}) {
        scratch_dir dir;
        bytes bitmap = make_bmp(random_picture(16, 16, 1));
        GetParam().change(&bitmap);
        dir.write("pic.bmp", bitmap);
        dir.write("pic.pal", {1, 2, 3}); // left from an earlier run: must survive
        std::vector<std::string> args = {"pic.bmp"};
        // The empty string in the loop stands for no option at all. It is not passed on, because
        // an empty argument would still count as argument 2.
        if (*mode != '\0') {
            args.push_back(mode);
        }
        tool_result run = run_tool(dir.path(), args);
        EXPECT_EQ(255, run.status) << GetParam().what << " " << mode;
        EXPECT_EQ(banner_text() + GetParam().line + "\n", run.output) << GetParam().what << " " << mode;
        EXPECT_EQ((std::vector<std::string>{"pic.bmp", "pic.pal"}), dir.listing());
        EXPECT_EQ((bytes{1, 2, 3}), dir.read("pic.pal"));
        EXPECT_EQ(bitmap, dir.read("pic.bmp"));
    }
}

// Each case patches one header of a valid 16 x 16, 4-bit picture. Where several rules are broken
// the expected line fixes the order of the checks. "wide" is 65536 + 16 = 65552, a multiple of 8,
// so it is the limit and not the size rule that refuses it; likewise -16 is a multiple of 8 and
// fails only for its sign.
INSTANTIATE_TEST_SUITE_P(
    headers, header_failures,
    testing::Values(
        header_failure{"8 bits", [](bytes* f) { put_u16(f, 28, 8); }, BAD_DEPTH},
        header_failure{"24 bits", [](bytes* f) { put_u16(f, 28, 24); }, BAD_DEPTH},
        header_failure{"8 bits, width 10",
                       [](bytes* f) {
                           // Depth and width are both wrong here, 10 being no multiple of 8.
                           // BAD_DEPTH is expected, so the depth has to be tested before the size.
                           put_u16(f, 28, 8);
                           put_u32(f, 18, 10);
                       },
                       BAD_DEPTH},
        header_failure{"width 12", [](bytes* f) { put_u32(f, 18, 12); }, BAD_SIZE},
        header_failure{"height 12", [](bytes* f) { put_u32(f, 22, 12); }, BAD_SIZE},
        header_failure{"too short", [](bytes* f) { f->resize(20); }, TOO_SHORT},
        header_failure{"empty", [](bytes* f) { f->clear(); }, TOO_SHORT},
        header_failure{"compressed", [](bytes* f) { put_u32(f, 30, 2); }, COMPRESSED},
        header_failure{"top-down", [](bytes* f) { put_u32(f, 22, static_cast<uint32_t>(-16)); },
                       TOP_DOWN},
        header_failure{"wide", [](bytes* f) { put_u32(f, 18, 0x10000 + 16); }, TOO_LARGE},
        header_failure{"negative width", [](bytes* f) { put_u32(f, 18, static_cast<uint32_t>(-8)); },
                       TOO_LARGE},
        header_failure{"OS/2 header", [](bytes* f) { put_u32(f, 14, 12); },
                       SHORT_HEADER},
        header_failure{"truncated", [](bytes* f) { f->resize(120); }, TRUNCATED},
        header_failure{"huge claim", [](bytes* f) {
                           // 65528 is the largest multiple of 8 below 65536, so both sides pass
                           // the size checks. At 4 bits a pixel they claim 65528 x 65528 / 2 =
                           // 2,146,959,392 bytes, which the small file does not hold, and the run
                           // must end as truncated.
                           put_u32(f, 18, 65528);
                           put_u32(f, 22, 65528);
                       },
                       TRUNCATED}));

TEST(open_failures, a_missing_bitmap_is_named_as_typed)
{
    scratch_dir dir;
    tool_result run = run_tool(dir.path(), {"missing.bmp", "-map"});
    EXPECT_EQ(255, run.status);
    EXPECT_EQ(banner_text() + cant_open_line("missing.bmp") + "\n", run.output);
    EXPECT_TRUE(dir.listing().empty());
}

TEST(open_failures, a_directory_is_not_a_bitmap)
{
    scratch_dir dir;
    tool_result run = run_tool(dir.path(), {"."});
    EXPECT_EQ(255, run.status);
    EXPECT_EQ(banner_text() + cant_open_line(".") + "\n", run.output);
}

// Opening a pipe for reading normally waits until some process opens it for writing, and none does
// here. The tool must therefore refuse the pipe without such an open, or the test could not get
// its answer. The pipe has to be still there afterwards.
TEST(open_failures, named_pipe_refused_at_once)
{
    SKIP_ON_WINDOWS("no named pipes in the file system");
    scratch_dir dir;
    ASSERT_TRUE(make_fifo(dir.file("pipe.bmp")));
    tool_result run = run_tool(dir.path(), {"pipe.bmp"}, TILVEX_BINARY, 5);
    EXPECT_EQ(255, run.status);
    EXPECT_EQ(banner_text() + cant_open_line("pipe.bmp") + "\n", run.output);
    EXPECT_EQ((std::vector<std::string>{"pipe.bmp"}), dir.listing());
}

// Used as a printf format, this name would ask for arguments that were not passed. The expected
// line holds the name unchanged, which can only come out if it is printed as text.
TEST(open_failures, the_path_is_printed_as_data_never_as_a_format)
{
    scratch_dir dir;
    tool_result run = run_tool(dir.path(), {"%s%n%x.bmp"});
    EXPECT_EQ(255, run.status);
    EXPECT_EQ(banner_text() + cant_open_line("%s%n%x.bmp") + "\n", run.output);
}

TEST(create_failures, graphics_file_that_cannot_be_created)
{
    scratch_dir dir;
    dir.write("t.bmp", make_bmp(blank_picture(8, 8)));
    // A directory under the output's name is a simple way to make creation fail, and it works for
    // every user, root included.
    ASSERT_TRUE(fs::create_directory(dir.file("t.gfx")));
    tool_result run = run_tool(dir.path(), {"t.bmp"});
    EXPECT_EQ(255, run.status);
    EXPECT_EQ(banner_text() + cant_create_line("t.gfx") + "\n", run.output);
    EXPECT_EQ((std::vector<std::string>{"t.bmp", "t.gfx"}), dir.listing());
}

// An output that cannot be created stops the run before anything is
// written: the earlier files of every output name stay as they were, and the
// reason goes to standard error.
TEST(create_failures, palette_file_keeps_the_earlier_graphics_file)
{
    // The earlier t.gfx can be created again without trouble; only t.pal fails. The three old
    // bytes prove that the graphics file is not replaced before the other outputs are known to be
    // possible. The listing also shows that no t.map is left behind.
    scratch_dir dir;
    dir.write("t.bmp", make_bmp(blank_picture(8, 8)));
    dir.write("t.gfx", {9, 9, 9});
    ASSERT_TRUE(fs::create_directory(dir.file("t.pal")));
    tool_result run = run_tool(dir.path(), {"t.bmp", "-map"});
    EXPECT_EQ(255, run.status);
    EXPECT_EQ(banner_text() + cant_create_line("t.pal") + "\n", run.output);
    EXPECT_EQ("tilvex: 't.pal': Is a directory\n", run.errors);
    EXPECT_EQ((bytes{9, 9, 9}), dir.read("t.gfx"));
    EXPECT_EQ((std::vector<std::string>{"t.bmp", "t.gfx", "t.pal"}), dir.listing());
}

// The same rule for the map: even when it alone fails, both earlier files keep their bytes.
TEST(create_failures, map_file_keeps_the_earlier_graphics_and_palette)
{
    scratch_dir dir;
    dir.write("t.bmp", make_bmp(blank_picture(8, 8)));
    dir.write("t.gfx", {1});
    dir.write("t.pal", {2, 3});
    ASSERT_TRUE(fs::create_directory(dir.file("t.map")));
    tool_result run = run_tool(dir.path(), {"t.bmp", "-map"});
    EXPECT_EQ(255, run.status);
    EXPECT_EQ(banner_text() + cant_create_line("t.map") + "\n", run.output);
    EXPECT_EQ((bytes{1}), dir.read("t.gfx"));
    EXPECT_EQ((bytes{2, 3}), dir.read("t.pal"));
    EXPECT_EQ((std::vector<std::string>{"t.bmp", "t.gfx", "t.map", "t.pal"}), dir.listing());
}

// The directory t.pal would stop a colour run. Mono mode creates only the graphics file, so it
// succeeds here and leaves the old t.map as it was.
TEST(create_failures, mono_mode_never_touches_palette_or_map)
{
    scratch_dir dir;
    dir.write("t.bmp", make_bmp(blank_picture(8, 8)));
    ASSERT_TRUE(fs::create_directory(dir.file("t.pal")));
    dir.write("t.map", {7});
    tool_result run = run_tool(dir.path(), {"t.bmp", "-4col"});
    EXPECT_EQ(0, run.status);
    EXPECT_EQ((bytes{7}), dir.read("t.map"));
}

// The first dot is looked for in the whole path, folders included. "work.old/title.bmp" gives
// work.gfx in the top folder, "my.tiles.bmp" gives my.gfx, and "./plain" has nothing before its
// dot, so its output is just ".gfx". A name without a dot, such as plain, gets the extension
// appended.
TEST(output_names, come_from_the_first_dot_of_the_whole_path)
{
    scratch_dir dir;
    ASSERT_TRUE(fs::create_directory(dir.file("work.old")));
    dir.write("work.old/title.bmp", make_bmp(blank_picture(8, 8)));
    dir.write("my.tiles.bmp", make_bmp(blank_picture(8, 8)));
    dir.write("plain", make_bmp(blank_picture(8, 8)));
    EXPECT_EQ(0, run_tool(dir.path(), {"work.old/title.bmp", "-map"}).status);
    EXPECT_EQ(0, run_tool(dir.path(), {"my.tiles.bmp"}).status);
    EXPECT_EQ(0, run_tool(dir.path(), {"plain"}).status);
    EXPECT_EQ(0, run_tool(dir.path(), {"./plain", "-4col"}).status);
    EXPECT_EQ((std::vector<std::string>{".gfx", "my.gfx", "my.pal", "my.tiles.bmp", "plain", "plain.gfx", "plain.pal",
                                        "work.gfx", "work.map", "work.old", "work.pal"}),
              dir.listing());
}

TEST(output_names, an_output_name_longer_than_254_characters_is_refused)
{
    scratch_dir dir;
    std::string name = std::string(200, 'n') + ".bmp";
    std::string path = std::string(60, 'd');
    ASSERT_TRUE(fs::create_directory(dir.file(path)));
    path += "/" + name; // 60 + 1 + 204 = 265 characters; its outputs 60 + 1 + 201 + 3
    dir.write(path, make_bmp(blank_picture(8, 8)));
    tool_result run = run_tool(dir.path(), {path});
    EXPECT_EQ(255, run.status);
    EXPECT_EQ(banner_text() + path_too_long_line(path) + "\n", run.output);
    EXPECT_EQ((std::vector<std::string>{std::string(60, 'd')}), dir.listing());
}

// The limit is on the output names: a 272-character input whose first "."
// comes early converts to its short names.
TEST(output_names, a_long_input_path_with_short_output_names_converts)
{
    SKIP_ON_WINDOWS("the C runtime's paths end at 260 characters");
    scratch_dir dir;
    // The first dot stands right after the "a" of the folder name, so the outputs are a.gfx and
    // a.pal in the top folder. The folder has 3 + 64 = 67 characters, and 67 + 1 + 204 gives the
    // 272 that the next check confirms.
    const std::string folder = "a.d" + std::string(64, 'd');
    std::string path = folder + "/" + std::string(200, 'n') + ".bmp";
    ASSERT_EQ(272u, path.size());
    ASSERT_TRUE(fs::create_directory(dir.file(folder)));
    picture image = random_picture(16, 8, 2);
    dir.write(path, make_bmp(image));
    tool_result run = run_tool(dir.path(), {path});
    EXPECT_EQ(0, run.status) << run.output;
    EXPECT_EQ(success_text(16, 8, COLOR_LINES), run.output);
    EXPECT_EQ((std::vector<std::string>{folder, "a.gfx", "a.pal"}), dir.listing());
    EXPECT_EQ(expected_color_tiles(image), dir.read("a.gfx"));
}

// input is the bitmap's file name, option the mode or an empty string for none, and named the
// output that the refusal must mention.
struct self_overwrite_case {
    const char* input;
    const char* option;
    const char* named;
};

void PrintTo(const self_overwrite_case& c, std::ostream* os)
{
    *os << c.input << " " << c.option;
}

class self_overwrite : public testing::TestWithParam<self_overwrite_case> {};

// The input is a valid bitmap whose name equals one of the outputs derived from it. The run must
// be refused before that output is opened, or the picture would be lost; reading it back proves it
// is whole.
TEST_P(self_overwrite, refused_input_kept)
{
    scratch_dir dir;
    bytes bitmap = make_bmp(random_picture(16, 16, 4));
    dir.write(GetParam().input, bitmap);
    std::vector<std::string> args = {GetParam().input};
    if (*GetParam().option != '\0') {
        args.push_back(GetParam().option);
    }
    tool_result run = run_tool(dir.path(), args);
    EXPECT_EQ(255, run.status);
    EXPECT_EQ(banner_text() + overwrites_input_line(GetParam().named) + "\n", run.output);
    EXPECT_EQ(bitmap, dir.read(GetParam().input));
    EXPECT_EQ((std::vector<std::string>{GetParam().input}), dir.listing());
}

INSTANTIATE_TEST_SUITE_P(names, self_overwrite,
                         testing::Values(self_overwrite_case{"t.gfx", "", "t.gfx"},
                                         self_overwrite_case{"t.gfx", "-4col", "t.gfx"},
                                         self_overwrite_case{"t.pal", "", "t.pal"},
                                         self_overwrite_case{"t.pal", "-map", "t.pal"},
                                         self_overwrite_case{"t.map", "-map", "t.map"}));

// The reverse of the cases above: t.pal is a fine input for mono mode, and u.map for a run without
// "-map", because neither run creates a file of that name.
TEST(self_overwrite, names_this_mode_does_not_create_are_no_conflict)
{
    scratch_dir dir;
    picture image = random_picture(16, 16, 4);
    dir.write("t.pal", make_bmp(image));
    tool_result run = run_tool(dir.path(), {"t.pal", "-4col"});
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(expected_mono_tiles(image), dir.read("t.gfx"));
    dir.write("u.map", make_bmp(image));
    EXPECT_EQ(0, run_tool(dir.path(), {"u.map"}).status);
    EXPECT_EQ(expected_color_tiles(image), dir.read("u.gfx"));
}

TEST(self_overwrite, a_link_to_the_input_is_caught_by_identity)
{
    SKIP_ON_WINDOWS("symbolic links need administrator rights or developer mode there");
    scratch_dir dir;
    bytes bitmap = make_bmp(random_picture(8, 8, 4));
    dir.write("art.bmp", bitmap);
    // The target of the symbolic link is relative to the folder of the link. The names art.bmp and
    // art.map differ, so comparing names would miss that both lead to the same file.
    fs::create_symlink("art.bmp", dir.file("art.map"));
    tool_result run = run_tool(dir.path(), {"art.bmp", "-map"});
    EXPECT_EQ(255, run.status);
    EXPECT_EQ(banner_text() + overwrites_input_line("art.map") + "\n", run.output);
    EXPECT_FALSE(dir.exists("art.gfx"));

    // A hard link is a second name for the same file, with no link to follow. This run has no
    // "-map", so art.map from the first part is not an output and the conflict is named as
    // art.pal.
    fs::create_hard_link(dir.file("art.bmp"), dir.file("art.pal"));
    run = run_tool(dir.path(), {"art.bmp"});
    EXPECT_EQ(255, run.status);
    EXPECT_EQ(banner_text() + overwrites_input_line("art.pal") + "\n", run.output);
    EXPECT_EQ(bitmap, dir.read("art.bmp"));
    EXPECT_EQ((std::vector<std::string>{"art.bmp", "art.map", "art.pal"}), dir.listing());

    // The input reached through a link whose own name derives to it.
    fs::create_symlink("art.pal", dir.file("art.lnk"));
    run = run_tool(dir.path(), {"art.lnk", "-4col"});
    EXPECT_EQ(0, run.status); // mono creates only art.gfx, a new file
    EXPECT_EQ(bitmap, dir.read("art.bmp"));
}

// A link to a device that refuses every byte stands for a full disk. The
// link stays a link, and no output of the failed run is left: the earlier
// files stay as they were.
TEST(write_failures, a_full_disk_is_reported_and_the_earlier_files_kept)
{
    SKIP_ON_WINDOWS("no /dev/full, and no link to a device, to stand for a full disk");
    struct stat info;
    if (stat("/dev/full", &info) != 0) {
        GTEST_SKIP() << "no /dev/full on this system";
    }
    scratch_dir dir;
    dir.write("t.bmp", make_bmp(random_picture(64, 64, 2)));
    dir.write("t.pal", {4, 4});
    // The device can be opened, so creation succeeds and the failure comes only when bytes are
    // written. That is why the expected text has the size and mode lines before the error, but no
    // DONE_TEXT.
    fs::create_symlink("/dev/full", dir.file("t.gfx"));
    tool_result run = run_tool(dir.path(), {"t.bmp"});
    EXPECT_EQ(255, run.status);
    EXPECT_EQ(banner_text() + size_lines(64, 64) + COLOR_LINES + cant_write_line("t.gfx") + "\n", run.output);
    EXPECT_EQ("tilvex: 't.gfx': No space left on device\n", run.errors);
    EXPECT_TRUE(fs::is_symlink(dir.file("t.gfx")));
    EXPECT_EQ("/dev/full", fs::read_symlink(dir.file("t.gfx")).string());
    EXPECT_EQ((bytes{4, 4}), dir.read("t.pal"));
    EXPECT_EQ((std::vector<std::string>{"t.bmp", "t.gfx", "t.pal"}), dir.listing());
}

TEST(write_failures, a_palette_that_cannot_be_written_stops_the_run)
{
    SKIP_ON_WINDOWS("no /dev/full, and no link to a device, to stand for a full disk");
    struct stat info;
    if (stat("/dev/full", &info) != 0) {
        GTEST_SKIP() << "no /dev/full on this system";
    }
    scratch_dir dir;
    dir.write("t.bmp", make_bmp(random_picture(8, 8, 2)));
    dir.write("t.gfx", {7});
    fs::create_symlink("/dev/full", dir.file("t.pal"));
    tool_result run = run_tool(dir.path(), {"t.bmp", "-map"});
    EXPECT_EQ(255, run.status);
    // The text stops after the palette's own line: the remaining lines of colour mode and the map
    // summary must not appear once t.pal has failed. The old t.gfx and the absence of t.map below
    // show that no other output was put in place.
    EXPECT_EQ(banner_text() + size_lines(8, 8) + PALETTE_LINE + cant_write_line("t.pal") + "\n", run.output);
    EXPECT_EQ("tilvex: 't.pal': No space left on device\n", run.errors);
    EXPECT_TRUE(fs::is_symlink(dir.file("t.pal")));
    EXPECT_EQ((bytes{7}), dir.read("t.gfx"));
    EXPECT_EQ((std::vector<std::string>{"t.bmp", "t.gfx", "t.pal"}), dir.listing());
}

} // namespace
