// The sheet data reader on what Aseprite writes: both forms of "frames",
// padded and trimmed frames, repeat as a string, tags absent or empty, and
// malformed files refused with their line and column.
#include "sprites/sheet_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// Feeds JSON text to the sheet data reader and checks the frames, tags or error it leaves behind.
// read passes the text with its length and hands back the sheet_data whether or not the reader
// accepted it, because the error text, line and column are kept there too. Two tests take accepted
// files, one for each form of "frames", and the last takes refused ones. Each looks at ok first,
// before the fields.
std::unique_ptr<sheet_data> read(const std::string& text, bool* ok)
{
    std::unique_ptr<sheet_data> data(new sheet_data);
    *ok = read_sheet_data(text.data(), static_cast<int64_t>(text.size()), data.get());
    return data;
}

// A raw string, so the doubled backslashes reach the reader as JSON escapes. Frame 0 has a
// 34-pixel rectangle for a 32-pixel picture, which is padding; frame 1 holds just 12 x 20 pixels,
// to be placed at (10, 6) in the 32 x 32 original.
const char* const HASH_FORM = R"({ "frames": {
   "hero 0.aseprite": { "frame": { "x": 0, "y": 0, "w": 34, "h": 34 }, "rotated": false, "trimmed": false,
     "spriteSourceSize": { "x": 0, "y": 0, "w": 32, "h": 32 }, "sourceSize": { "w": 32, "h": 32 }, "duration": 100 },
   "hero 1.aseprite": { "frame": { "x": 34, "y": 0, "w": 12, "h": 20 }, "rotated": false, "trimmed": true,
     "spriteSourceSize": { "x": 10, "y": 6, "w": 12, "h": 20 }, "sourceSize": { "w": 32, "h": 32 }, "duration": 250 }
 },
 "meta": { "app": "http://www.aseprite.org/", "image": "C:\\Users\\someone\\hero.png",
   "frameTags": [ { "name": "walk", "from": 0, "to": 1, "direction": "pingpong", "repeat": "3" },
                  { "name": "idle", "from": 1, "to": 1, "direction": "forward" } ] } })";

TEST(sheet_data, the_hash_form_with_padding_trimming_and_tags)
{
    bool ok = false;
    const auto data = read(HASH_FORM, &ok);
    ASSERT_TRUE(ok) << data->error;
    ASSERT_EQ(data->frame_count, 2);
    // w is the rectangle in the sheet, padding included, and width the picture without it.
    const sheet_frame& padded = data->frames[0];
    EXPECT_EQ(padded.w, 34);
    EXPECT_EQ(padded.width, 32);
    EXPECT_EQ(padded.source_w, 32);
    EXPECT_EQ(padded.duration_ms, 100);
    const sheet_frame& trimmed = data->frames[1];
    EXPECT_EQ(trimmed.x, 34);
    EXPECT_EQ(trimmed.source_x, 10);
    EXPECT_EQ(trimmed.source_y, 6);
    EXPECT_EQ(trimmed.duration_ms, 250);
    ASSERT_EQ(data->tag_count, 2);
    EXPECT_STREQ(data->tags[0].name, "walk");
    EXPECT_EQ(data->tags[0].tag.direction, ANIM_PINGPONG);
    // The string "3" reads as the number 3, and a tag with no repeat, such as idle, gets 0.
    EXPECT_EQ(data->tags[0].tag.repeat, 3);
    EXPECT_EQ(data->tags[1].tag.repeat, 0);
    EXPECT_EQ(data->tags[1].tag.from, 1);
}

TEST(sheet_data, the_array_form_without_tags)
{
    // Tags are missing in three ways: an empty meta, an empty frameTags list and no meta at all.
    // The file names may be left out too.
    const char* const forms[] = {
        R"({"frames":[{"filename":"a","frame":{"x":0,"y":0,"w":16,"h":16},"duration":50},
                      {"filename":"b","frame":{"x":16,"y":0,"w":16,"h":16}}],"meta":{}})",
        R"({"frames":[{"frame":{"x":0,"y":0,"w":16,"h":16},"duration":50},
                      {"frame":{"x":16,"y":0,"w":16,"h":16}}],"meta":{"frameTags":[]}})",
        R"({"frames":[{"frame":{"x":0,"y":0,"w":16,"h":16},"duration":50},
                      {"frame":{"x":16,"y":0,"w":16,"h":16}}]})",
    };
    for (const char* form : forms) {
        bool ok = false;
        const auto data = read(form, &ok);
        ASSERT_TRUE(ok) << data->error;
        EXPECT_EQ(data->frame_count, 2);
        EXPECT_EQ(data->tag_count, 0);
        EXPECT_EQ(data->frames[0].duration_ms, 50);
        // The second frame gives no duration and no spriteSourceSize, so it takes the default time
        // and its width comes from the frame rectangle.
        EXPECT_EQ(data->frames[1].duration_ms, SHEET_DEFAULT_DURATION);
        EXPECT_EQ(data->frames[1].width, 16);
    }
}

TEST(sheet_data, malformed_and_meaningless_files_are_refused)
{
    const struct {
        const char* text;
        int line, column;
        const char* error;
    } cases[] = {
        {"{\"frames\": [\n  {\"frame\": {\"x\": 0,, }}]}", 2, 21, "Missing a name for object member."},
        {"{\"frames\": [\n", 2, 1, "Invalid value."},
        {"", 1, 1, "The document is empty."},
        {"[1, 2]", 0, 0, "the sheet data is not an object"},
        {"{\"frames\": []}", 0, 0, "the sheet data has 0 frames: it takes 1 to 4096"},
        {"{\"frames\": [{\"frame\": {\"x\": -1, \"y\": 0, \"w\": 8, \"h\": 8}}]}", 0, 0,
         "frame 0 has no \"frame\" rectangle of x, y, w and h (whole numbers, w and h from 1)"},
        {"{\"frames\": [{\"frame\": {\"x\": 0, \"y\": 0, \"w\": 300, \"h\": 8}}]}", 0, 0,
         "frame 0 is 300 x 8 pixels: a frame is at most 256 x 256"},
        {"{\"frames\": [{\"frame\": {\"x\": 0, \"y\": 0, \"w\": 8, \"h\": 8}, \"rotated\": true}]}", 0, 0,
         "frame 0 is rotated in the sheet: export it without rotation"},
        {"{\"frames\": [{\"frame\": {\"x\": 0, \"y\": 0, \"w\": 8, \"h\": 8}}], \"meta\": {\"frameTags\": "
         "[{\"name\": \"run\", \"from\": 0, \"to\": 3}]}}",
         0, 0, "tag 'run' runs to frame 3, but the sheet data has 1 frames"},
        {"{\"frames\": [{\"frame\": {\"x\": 0, \"y\": 0, \"w\": 8, \"h\": 8}}], \"meta\": {\"frameTags\": "
         "[{\"name\": \"run\", \"from\": 0, \"to\": 0, \"direction\": \"sideways\"}]}}",
         0, 0, "tag 'run' has a \"direction\" other than forward, reverse, pingpong or pingpong_reverse"},
        {"{\"frames\": [{\"frame\": {\"x\": 0, \"y\": 0, \"w\": 8, \"h\": 8}}], \"meta\": {\"frameTags\": "
         "[{\"name\": \"run\", \"from\": 0, \"to\": 0, \"repeat\": \"often\"}]}}",
         0, 0, "tag 'run' has a \"repeat\" that is no count from 0 to 65535"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts true, so the refusal has to come from the reader.
        bool ok = true;
        const auto data = read(c.text, &ok);
        EXPECT_FALSE(ok);
        EXPECT_EQ(data->line, c.line);
        EXPECT_EQ(data->column, c.column);
        EXPECT_STREQ(data->error, c.error);
    }
}

} // namespace
