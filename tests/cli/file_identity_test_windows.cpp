// Outputs that would overwrite the input, as Windows spells files: by a hard
// link, or by a name that differs from the input's only in letter case.
#include "support/bmp_builder.h"
#include "support/tool_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

TEST(self_overwrite, a_name_differing_only_in_letter_case_is_the_input)
{
    scratch_dir dir;
    bytes bitmap = make_bmp(random_picture(16, 8, 5));
    dir.write("T.GFX", bitmap);
    tool_result run = run_tool(dir.path(), {"T.GFX", "-4col"});
    EXPECT_EQ(255, run.status);
    EXPECT_EQ(banner_text() + overwrites_input_line("T.gfx") + "\n", run.output);
    EXPECT_EQ(bitmap, dir.read("T.GFX"));
    EXPECT_EQ((std::vector<std::string>{"T.GFX"}), dir.listing());
}

TEST(self_overwrite, a_hard_link_to_the_input_is_caught_by_identity)
{
    scratch_dir dir;
    bytes bitmap = make_bmp(random_picture(8, 8, 6));
    dir.write("art.bmp", bitmap);
    std::filesystem::create_hard_link(dir.file("art.bmp"), dir.file("art.map"));
    tool_result run = run_tool(dir.path(), {"art.bmp", "-map"});
    EXPECT_EQ(255, run.status);
    EXPECT_EQ(banner_text() + overwrites_input_line("art.map") + "\n", run.output);
    EXPECT_EQ(bitmap, dir.read("art.bmp"));
    EXPECT_EQ((std::vector<std::string>{"art.bmp", "art.map"}), dir.listing());
    // A mode that does not create the linked name converts as usual.
    EXPECT_EQ(0, run_tool(dir.path(), {"art.bmp"}).status);
    EXPECT_EQ(bitmap, dir.read("art.map"));
}

} // namespace
