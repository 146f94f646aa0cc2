// tilvex-pack --sprites as users run it: sheets in, .gfx, .pal and .spr out,
// every frame drawn back from those files (a decoder of this file's own)
// and compared with its cell; every refusal with status 1 and no file.
#include "pack/pack_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Packs sprite sheets with tilvex-pack and checks the files by drawing them again. Tests build a
// sheet in memory, write it as a PNG, run the tool and pass the .spr, .gfx and .pal bytes to
// draw_frames, whose canvases are compared with what cell cuts from the same sheet. Both sides use
// 12-bit colours with 0x8000 for a clear pixel, so they compare directly. The tile base, palette
// base and pivot given to the decoder have to match those of the run. Other tests check refusals,
// animation data, generated C and assembly, and the contact sheet drawn by the viewer.
constexpr uint32_t CLEAR = 0x00000000;

// The low byte comes first, so 0x17 0x00 reads as 23. Reading with at() throws on a file that is
// too short, which fails the test instead of reading past the end.
int u16(const bytes& data, size_t at)
{
    return data.at(at) | (data.at(at + 1) << 8);
}

// A tile's pixel index from the .gfx: packed (two a byte, the left pixel in
// the high nibble) or planar (4 plane bytes a row, bit 7 the left pixel).
int tile_index(const bytes& gfx, bool planar, int tile, int x, int y)
{
    if (!planar) {
        // A tile is 32 bytes, 4 a row. Pixel x 5, y 2 of tile 1 is in byte 32 + 8 + 2 = 42, and as
        // x is odd it is the low nibble.
        const uint8_t byte = gfx.at(static_cast<size_t>(tile) * 32 + y * 4 + x / 2);
        return x % 2 == 0 ? byte >> 4 : byte & 15;
    }
    int index = 0;
    for (int p = 0; p < 4; ++p) {
        // Plane p gives bit p of the index. At x 0 the shift is 7, which brings down the top bit,
        // the leftmost pixel.
        index |= ((gfx.at(static_cast<size_t>(tile) * 32 + y * 4 + p) >> (7 - x)) & 1) << p;
    }
    return index;
}

// The frames of a .spr drawn as the console shows them, each on a canvas of
// the frame's size with the pivot at (px, py): 12-bit colours, 0x8000 where
// no sprite shows a pixel, 0xFFFF where two sprites disagree or a sprite
// draws outside the canvas.
std::vector<std::vector<uint16_t>> draw_frames(const bytes& spr, const bytes& gfx, const bytes& pal, bool planar,
                                               int tile_base, int palette_base, int width, int height, int px, int py)
{
    std::vector<std::vector<uint16_t>> frames;
    // The file starts with the frame count, then a table of 2-byte offsets to the records. The
    // count stays that of the plain frames even when mirrored copies follow them in the table.
    const int count = u16(spr, 0);
    // Nothing in the header marks a mirrored file, so the first offset tells: records follow the
    // table at once, at 2 + 2 * count, or at 2 + 4 * count when the table is twice as long. For 8
    // frames that is 18 or 34. The test for a count above 0 comes first because an empty file has
    // no offset to read.
    const int offsets = (count > 0 && u16(spr, 2) == 2 + 4 * count) ? 2 * count : count;
    for (int f = 0; f < offsets; ++f) {
        std::vector<uint16_t> canvas(static_cast<size_t>(width) * height, 0x8000);
        // Offsets are followed one by one because frames may share a record; reading the records
        // in sequence would miss the repeats.
        const size_t record = static_cast<size_t>(u16(spr, 2 + 2 * static_cast<size_t>(f)));
        for (int s = 0; s < spr.at(record); ++s) {
            // A record is one byte with the number of sprites, then 4 bytes a sprite: the
            // attribute word, y and x.
            const size_t at = record + 1 + 4 * static_cast<size_t>(s);
            const int attr = u16(spr, at);
            // The offsets are signed bytes measured from the pivot, y before x. Adding the pivot
            // gives a position in the frame, so a stored 0xFB with the pivot at 31 lands on row
            // 26.
            const int sy = static_cast<int8_t>(spr.at(at + 2)) + py;
            const int sx = static_cast<int8_t>(spr.at(at + 3)) + px;
            // The low 9 bits are the console's tile number, 0 to 511. The .gfx starts at the tile
            // base, so tile 102 with base 100 is tile 2 of the file.
            const int tile = (attr & 511) - tile_base;
            // Three bits stand for palettes 8 to 15, and the .pal starts at the palette base: a
            // field of 4 is palette 12, which is entry 0 of a file packed from base 12.
            const int palette = ((attr >> 9) & 7) + 8 - palette_base;
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < 8; ++x) {
                    // Bit 14 mirrors the tile left to right and bit 15 top to bottom. The flip
                    // applies to the pixel read from the tile; the place drawn on the canvas stays
                    // x, y.
                    const int tx = (attr & 0x4000) ? 7 - x : x;
                    const int ty = (attr & 0x8000) ? 7 - y : y;
                    const int index = tile_index(gfx, planar, tile, tx, ty);
                    // Index 0 is the clear pixel of a sprite, so whatever is under it stays.
                    if (index == 0) {
                        continue;
                    }
                    const int cx = sx + x, cy = sy + y;
                    if (cx < 0 || cy < 0 || cx >= width || cy >= height) {
                        // A frame shows nothing outside its cell; its mirrored
                        // copy may, where the pivot is off the middle.
                        if (f < count) {
                            // No cell holds 0xFFFF, so this one pixel makes the whole frame
                            // compare unequal. It also lasts: a later sprite drawn there finds it
                            // neither clear nor equal to its own colour and writes 0xFFFF again.
                            canvas[0] = 0xFFFF;
                        }
                        continue;
                    }
                    // A palette is 16 words of 2 bytes, so index 2 of palette 1 is read at byte 32
                    // + 4 = 36.
                    const uint16_t colour = static_cast<uint16_t>(u16(pal, static_cast<size_t>(palette) * 32 + 2 * index));
                    uint16_t& pixel = canvas[static_cast<size_t>(cy) * width + cx];
                    // Two sprites may overlap where they show the same colour. A different colour
                    // marks the pixel, so the result does not depend on which sprite the console
                    // would put in front.
                    pixel = (pixel != 0x8000 && pixel != colour) ? 0xFFFF : colour;
                }
            }
        }
        frames.push_back(canvas);
    }
    return frames;
}

// Cuts one frame out of the sheet in the form that draw_frames returns. The pivot column px
// matters only when mirrored is set.
std::vector<uint16_t> cell(const colour_picture& sheet, int x0, int y0, int width, int height, bool mirrored, int px)
{
    std::vector<uint16_t> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Mirrored about the pivot: x from the pivot to -1 - x.
            const int from = mirrored ? 2 * px - 1 - x : x;
            // With the pivot at 11, column 0 takes sheet column 21 and column 21 takes column 0.
            // Column 22 would take -1, which is outside the frame and counts as clear.
            pixels[static_cast<size_t>(y) * width + x] =
                from < 0 || from >= width ? 0x8000 : colour12(sheet.at(x0 + from, y0 + y));
        }
    }
    return pixels;
}

// A sheet of frames: random blobs of a few colours, some frames repeated.
colour_picture blob_sheet(int frames_wide, int frames_high, int width, int height, uint32_t seed)
{
    // A fixed seed gives the same sheet on each run, and the tests rely on that. An added or
    // reordered draw changes the blobs that follow it.
    std::mt19937 random(seed);
    colour_picture sheet{frames_wide * width, frames_high * height, {}};
    sheet.argb.assign(static_cast<size_t>(sheet.width) * sheet.height, CLEAR);
    const uint32_t colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF808080, 0xFFFFFFFF};
    for (int f = 0; f < frames_wide * frames_high; ++f) {
        const int fx = (f % frames_wide) * width, fy = (f / frames_wide) * height;
        // Frame 5 repeats frame 4, and frame 10 would repeat frame 9. A sheet of 8 frames
        // therefore has one repeat, and sheets of 5 frames or fewer have none.
        if (f > 0 && f % 5 == 0) { // a repeat of the frame before
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    const int px = ((f - 1) % frames_wide) * width + x, py = ((f - 1) / frames_wide) * height + y;
                    sheet.set(fx + x, fy + y, sheet.at(px, py));
                }
            }
            continue;
        }
        for (int b = 0; b < 3; ++b) {
            const int cx = static_cast<int>(random() % width), cy = static_cast<int>(random() % height);
            // Radii run from 2 to 8. A blob near the edge is cut off there, as the loops stay
            // inside the frame, so it cannot spill into the next one.
            const int rx = 2 + static_cast<int>(random() % 7), ry = 2 + static_cast<int>(random() % 7);
            const uint32_t colour = colours[random() % 6];
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    // The ellipse equation multiplied out to stay in whole numbers. With radii 2
                    // and 3, the point 2 right of the centre gives 36 <= 36 and is inside; one row
                    // lower gives 40 and is outside.
                    if ((x - cx) * (x - cx) * ry * ry + (y - cy) * (y - cy) * rx * rx <= rx * rx * ry * ry) {
                        sheet.set(fx + x, fy + y, colour);
                    }
                }
            }
        }
    }
    return sheet;
}

TEST(pack_sprites, every_frame_drawn_back_equals_its_cell)
{
    // The rows cover packed and planar tiles, a pivot in the middle column (16 of 32), and one off
    // the middle (11), where the mirrored copy reaches outside its cell. Bases other than the
    // defaults check that the numbers stored are the console's and not those of the file.
    const struct {
        const char* mode;
        bool planar;
        bool mirrored;
        int pivot_x, pivot_y, tile_base, palette_base;
    } cases[] = {
        {"wsc_packed", false, false, 0, 0, 0, 8},
        {"wsc_packed", false, true, 16, 31, 100, 8},
        {"wsc", true, true, 11, 20, 3, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + (c.mirrored ? " mirrored" : ""));
        scratch_dir dir;
        const colour_picture sheet = blob_sheet(4, 2, 32, 32, 5);
        dir.write("hero.png", make_rgba_png(sheet));
        std::vector<std::string> args = {"--sprites", "32x32", "hero.png", "-o", "hero", "--mode", c.mode,
                                         "--pivot", std::to_string(c.pivot_x) + "," + std::to_string(c.pivot_y),
                                         "--tile-base", std::to_string(c.tile_base), "--palette-base",
                                         std::to_string(c.palette_base)};
        if (c.mirrored) {
            args.push_back("--mirrored");
        }
        const tool_result run = run_pack(dir, args);
        ASSERT_EQ(run.status, 0) << run.errors;
        const bytes spr = dir.read("hero.spr");
        // The header counts 8 frames with or without --mirrored; the 16 checked below come from
        // the longer offset table.
        ASSERT_EQ(u16(spr, 0), 8);
        const auto frames = draw_frames(spr, dir.read("hero.gfx"), dir.read("hero.pal"), c.planar, c.tile_base,
                                        c.palette_base, 32, 32, c.pivot_x, c.pivot_y);
        ASSERT_EQ(frames.size(), c.mirrored ? 16u : 8u);
        for (int f = 0; f < 8; ++f) {
            EXPECT_EQ(frames[f], cell(sheet, (f % 4) * 32, (f / 4) * 32, 32, 32, false, 0)) << "frame " << f;
        }
        // The repeat (frame 5 of frame 4) shares its record, mirrored too.
        EXPECT_EQ(u16(spr, 2 + 2 * 5), u16(spr, 2 + 2 * 4));
        if (c.mirrored) {
            // The mirrored copy of frame f is entry 8 + f, so entries 12 and 13 are the copies of
            // frames 4 and 5.
            EXPECT_EQ(u16(spr, 2 + 2 * 13), u16(spr, 2 + 2 * 12));
        }
        if (c.mirrored) {
            for (int f = 0; f < 8; ++f) {
                // Drawn on a canvas mirrored about the pivot's column too.
                const auto want = cell(sheet, (f % 4) * 32, (f / 4) * 32, 32, 32, true, c.pivot_x);
                // Only the columns that stay inside the frame can be compared.
                for (int y = 0; y < 32; ++y) {
                    for (int x = 0; x < 32; ++x) {
                        const int from = 2 * c.pivot_x - 1 - x;
                        // With the pivot at 11 this compares columns 0 to 21; with it at 16 it
                        // compares all 32.
                        if (from >= 0 && from < 32) {
                            ASSERT_EQ(frames[8 + f][static_cast<size_t>(y) * 32 + x], want[static_cast<size_t>(y) * 32 + x])
                                << "mirrored frame " << f << " at " << x << "," << y;
                        }
                    }
                }
            }
        }
    }
}

TEST(pack_sprites, the_summary_names_sprites_bound_tiles_and_palettes)
{
    // Two frames: a 16 x 16 square at (3, 5) (4 sprites of one tile) and an
    // empty one.
    scratch_dir dir;
    colour_picture sheet{64, 32, std::vector<uint32_t>(64 * 32, CLEAR)};
    // The square takes rows 5 to 20 and columns 3 to 18, exactly two sprites each way. All four
    // are solid red, so they share one stored tile.
    for (int y = 5; y < 21; ++y) {
        for (int x = 3; x < 19; ++x) {
            sheet.set(x, y, 0xFFFF0000);
        }
    }
    dir.write("sheet.png", make_rgba_png(sheet));
    const tool_result run = run_pack(dir, {"--sprites", "32x32", "sheet.png", "-o", "out"});
    ASSERT_EQ(run.status, 0) << run.errors;
    // The empty frame still has a record of its own and counts as proven, though it needs no
    // sprites.
    EXPECT_EQ(run.output, "1 sheet, 2 frames (2 records)\n"
                          "4 sprites (best possible: at least 4; fewest proven in 2 of 2 frames)\n"
                          "1 tiles stored, tiles 0 to 0\n"
                          "1 palette (best possible: at least 1): 8\n");
    const bytes spr = dir.read("out.spr");
    // F 2; records at 6 and 23: 4 entries of tile 0, palette 8, then none.
    const bytes expected = {0x02, 0x00, 0x06, 0x00, 0x17, 0x00, 0x04, 0x00, 0x00, 0x05, 0x03, 0x00, 0x00,
                            0x05, 0x0B, 0x00, 0x00, 0x0D, 0x03, 0x00, 0x00, 0x0D, 0x0B, 0x00};
    // In the first entry the word 0x0000 is tile 0 with palette field 0, which is palette 8, and
    // 05 03 is y 5, x 3. The other three are 8 further on in x (0x0B), in y (0x0D) or in both. The
    // first record takes 1 + 4 * 4 = 17 bytes from offset 6, so the second starts at 23, or 0x17,
    // and is a single zero.
    EXPECT_EQ(spr, expected);
    // One 4bpp tile is 32 bytes, and so is one palette of 16 words.
    EXPECT_EQ(dir.read("out.gfx").size(), 32u);
    EXPECT_EQ(dir.read("out.pal").size(), 32u);
}

// args leaves out the picture and the output name, which the test adds to each case. message is a
// part of the expected error text and not the whole of it. The unnamed namespace keeps this type
// apart from one of the same name in another source file.
struct refusal_case {
    const char* name;
    colour_picture sheet;
    std::vector<std::string> args;
    std::string message;
};

colour_picture blank(int width, int height)
{
    return colour_picture{width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height, CLEAR)};
}

std::vector<refusal_case> refusal_cases()
{
    std::vector<refusal_case> cases;
    {
        colour_picture dots = blank(256, 256); // 129 dots 9 pixels apart
        // Dots 9 apart in both directions cannot share an 8 x 8 sprite, so 129 dots need 129
        // sprites, one over the limit. They stand 16 to a row and reach x 135 and y 72.
        for (int i = 0; i < 129; ++i) {
            dots.set((i % 16) * 9, (i / 16) * 9, 0xFFFF0000);
        }
        cases.push_back({"more than 128 sprites", dots, {"--sprites", "256x256"},
                         "'s.png': frame 0 (x 0, y 0) needs 129 sprites (best possible: at least 129), but the console "
                         "shows 128"});
    }
    {
        colour_picture band = blank(256, 16); // 32 sprites' band and a pixel under it
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 256; ++x) {
                band.set(x, y, 0xFF00FF00);
            }
        }
        band.set(3, 8, 0xFF00FF00);
        cases.push_back({"more than 32 on a line", band, {"--sprites", "256x16"},
                         "'s.png': frame 0 (x 0, y 0) has 33 sprites on its line 1 (y 1 of the sheet), but the console "
                         "shows 32 on a line"});
    }
    {
        // With the pivot left at 0, the pixel at x 200 is beyond 127, the largest offset a signed
        // byte holds.
        colour_picture far = blank(256, 8);
        far.set(200, 0, 0xFF0000FF);
        cases.push_back({"an offset outside -128..127", far, {"--sprites", "256x8"},
                         "'s.png': frame 0 (x 0, y 0): the sprite at x 200, y 0 of the frame lies at x 200, y 0 from "
                         "the pivot, outside -128 to 127"});
        // With the pivot at 79 the plain offset is 200 - 79 = 121, which fits. The sprite covers
        // 121 to 128, and mirrored, x becoming -1 - x, it covers -129 to -122, so its left edge is
        // one past the limit.
        cases.push_back({"a mirrored offset outside -128..127", far, {"--sprites", "256x8", "--pivot", "79,0",
                                                                      "--mirrored"},
                         "the sprite at x 200, y 0 of the frame lies at x 121, y 0 from the pivot (or mirrored), "
                         "outside -128 to 127"});
    }
    {
        // The dots differ in colour and in their place within each frame, so three tiles are
        // needed. From base 510 they would be tiles 510, 511 and 512, and the third is refused.
        // The cases after it reuse this sheet for bad options.
        colour_picture three = blank(24, 8); // three different tiles
        three.set(0, 0, 0xFFFF0000);
        three.set(9, 1, 0xFF00FF00);
        three.set(18, 2, 0xFF0000FF);
        cases.push_back({"a sprite tile past 511", three, {"--sprites", "8x8", "--tile-base", "510"},
                         "'s.png': frame 2 (x 16, y 0) needs sprite tile 512, past tile 511, the last a sprite shows: "
                         "the sheets need more than 2 tiles from --tile-base 510"});
        cases.push_back({"a palette outside 8-15", three, {"--sprites", "8x8", "--palette-base", "7"},
                         "--palette-base 7 is not a sprite palette: sprites show palettes 8 to 15"});
        cases.push_back({"a rectangle outside the sheet", three, {"--sprites", "16x8"},
                         "'s.png' is 24 x 8 pixels, not a whole number of 16 x 8 frames"});
        cases.push_back({"a background option", three, {"--sprites", "8x8", "--split", "2"},
                         "--split does not go with --sprites"});
        cases.push_back({"a sprite option without sprites", three, {"--pivot", "1,1"}, "--pivot goes with --sprites only"});
    }
    {
        colour_picture colours = blank(8, 8); // sixteen colours in a corner
        for (int i = 0; i < 16; ++i) {
            // Green and blue rise by 0x10 at each step, so the sixteen colours differ in their top
            // 4 bits and stay apart as 12-bit colours. The last is 0xFFF0F0, so nothing carries
            // out of red. The rest of the tile is clear and already takes index 0.
            colours.set(i % 4, i / 4, 0xFF000000u | static_cast<uint32_t>(i * 0x101010 + 0x0F0000));
        }
        cases.push_back({"a tile of 16 colours", colours, {"--sprites", "8x8"},
                         "'s.png': frame 0 (x 0, y 0): the sprite at x 0, y 0 of the frame shows 16 colours, but a "
                         "sprite tile holds 15 besides colour zero"});
    }
    return cases;
}

// Each case gets a scratch directory of its own, so the listing with s.png alone shows that this
// run left no output behind.
TEST(pack_sprites, every_refusal_names_the_frame_and_writes_nothing)
{
    for (const refusal_case& c : refusal_cases()) {
        SCOPED_TRACE(c.name);
        scratch_dir dir;
        dir.write("s.png", make_rgba_png(c.sheet));
        std::vector<std::string> args = c.args;
        args.push_back("s.png");
        args.push_back("-o");
        args.push_back("out");
        const tool_result run = run_pack(dir, args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.output, "");
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
        EXPECT_EQ(dir.listing(), std::vector<std::string>{"s.png"});
    }
}

} // namespace

namespace {

// A sheet as Aseprite lays it out with an inner padding of 1: 34 x 34
// cells, each frame's 32 x 32 pixels one pixel in; frame 2 trimmed to the
// 12 x 20 box of its pixels and stored after the cells.
struct aseprite_sheet {
    colour_picture sheet;
    colour_picture frames; // the frames as drawn, 32 x 32 each, side by side
};

aseprite_sheet padded_sheet()
{
    // Two cells of 34 and the box of 12 take 80 columns; the rest of the 112 stays clear. The
    // refusal test below quotes this size of 112 x 40 in a message.
    aseprite_sheet result{colour_picture{112, 40, std::vector<uint32_t>(112 * 40, CLEAR)},
                          colour_picture{96, 32, std::vector<uint32_t>(96 * 32, CLEAR)}};
    // Three frames are drawn but the first two are used; the third is replaced by the striped box
    // below.
    const colour_picture blobs = blob_sheet(3, 1, 32, 32, 9);
    for (int f = 0; f < 2; ++f) {
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                // Cell f starts at column 34 * f and the picture one pixel further in, so frame 1
                // starts at column 35. The line below puts the same pixel where it belongs without
                // the padding.
                result.sheet.set(f * 34 + 1 + x, 1 + y, blobs.at(f * 32 + x, y));
                result.frames.set(f * 32 + x, y, blobs.at(f * 32 + x, y));
            }
        }
    }
    // Frame 2: a 12 x 20 box at (10, 6) of its frame, stored at (68, 0).
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 12; ++x) {
            // Diagonal stripes change in both directions, so a box placed one pixel off would not
            // compare equal.
            const uint32_t colour = (x + y) % 3 == 0 ? 0xFFFFFF00 : 0xFF0000FF;
            result.sheet.set(68 + x, y, colour);
            // Frame 2 starts at column 64, and its box lies 10 further right and 6 down, the
            // offsets that spriteSourceSize gives in the sheet data.
            result.frames.set(64 + 10 + x, 6 + y, colour);
        }
    }
    return result;
}

// Frames 0, 1 and 3 state a 34 x 34 rectangle for a 32 x 32 picture, which leaves one pixel of
// padding on each side. Frame 3 names the same rectangle as frame 0, so the two can share a
// record. Frame 2 is trimmed and lasts 5,000 ms, too long for a single animation step. The image
// path points to a place that does not exist in the test, where the sheet is named on the command
// line.
const char* const PADDED_DATA = R"({ "frames": {
 "hero 0.aseprite": { "frame": { "x": 0, "y": 0, "w": 34, "h": 34 }, "rotated": false, "trimmed": false,
   "spriteSourceSize": { "x": 0, "y": 0, "w": 32, "h": 32 }, "sourceSize": { "w": 32, "h": 32 }, "duration": 100 },
 "hero 1.aseprite": { "frame": { "x": 34, "y": 0, "w": 34, "h": 34 }, "rotated": false, "trimmed": false,
   "spriteSourceSize": { "x": 0, "y": 0, "w": 32, "h": 32 }, "sourceSize": { "w": 32, "h": 32 }, "duration": 100 },
 "hero 2.aseprite": { "frame": { "x": 68, "y": 0, "w": 12, "h": 20 }, "rotated": false, "trimmed": true,
   "spriteSourceSize": { "x": 10, "y": 6, "w": 12, "h": 20 }, "sourceSize": { "w": 32, "h": 32 }, "duration": 5000 },
 "hero 3.aseprite": { "frame": { "x": 0, "y": 0, "w": 34, "h": 34 }, "rotated": false, "trimmed": false,
   "spriteSourceSize": { "x": 0, "y": 0, "w": 32, "h": 32 }, "sourceSize": { "w": 32, "h": 32 }, "duration": 200 }
 },
 "meta": { "app": "http://www.aseprite.org/", "image": "D:/art/elsewhere/hero.png", "format": "RGBA8888",
  "frameTags": [
   { "name": "walk", "from": 0, "to": 2, "direction": "pingpong", "color": "#000000ff" },
   { "name": "hit", "from": 3, "to": 3, "direction": "forward", "repeat": "2" }
  ] } })";

TEST(pack_sprites_frames, sheet_data_places_frames_and_gives_animations)
{
    scratch_dir dir;
    const aseprite_sheet art = padded_sheet();
    dir.write("hero.png", make_rgba_png(art.sheet));
    // strlen leaves out the closing null character, which is not part of the JSON text.
    dir.write("hero.json", bytes(PADDED_DATA, PADDED_DATA + std::strlen(PADDED_DATA)));
    const tool_result run = run_pack(dir, {"--frames", "hero.json", "hero.png", "-o", "hero", "--pivot", "16,31"});
    ASSERT_EQ(run.status, 0) << run.errors;
    // Only the first line of the summary is compared; the counts of sprites and tiles are left
    // open.
    EXPECT_EQ(run.output.substr(0, run.output.find('\n')), "1 sheet, 4 frames (3 records)");
    const bytes spr = dir.read("hero.spr");
    ASSERT_EQ(u16(spr, 0), 4);
    // Frame 3 shows frame 0's rectangle: one record.
    EXPECT_EQ(u16(spr, 2 + 2 * 3), u16(spr, 2));
    const auto frames = draw_frames(spr, dir.read("hero.gfx"), dir.read("hero.pal"), false, 0, 8, 32, 32, 16, 31);
    for (int f = 0; f < 4; ++f) {
        // Frame 3 has no drawing of its own in art.frames, so f % 3 compares it with frame 0.
        EXPECT_EQ(frames[f], cell(art.frames, (f % 3) * 32, 0, 32, 32, false, 0)) << "frame " << f;
    }
    // walk: 0, 1, 2 (5,000 ms: 377 console frames, two steps), 1, looping
    // to its start; hit: frame 3 twice (200 ms: 15), then held.
    const bytes expected = {0x02, 0x00, 0x06, 0x00, 0x17, 0x00,
                            0x05, 0x00, 0x00, 0x00, 0x08, 0x01, 0x00, 0x08, 0x02, 0x00, 0xFF, 0x02, 0x00, 0x7A,
                            0x01, 0x00, 0x08,
                            0x02, 0xFF, 0x03, 0x00, 0x0F, 0x03, 0x00, 0x0F};
    // The walk starts at byte 6 with its number of steps and the step it loops to, then 3 bytes a
    // step, the last being the duration: 2 + 5 * 3 = 17 bytes, so the hit starts at 23 (0x17). A
    // duration is one byte, so 377 is split into 255 and 122 (0xFF and 0x7A). The 0xFF after the
    // hit's step count stands in the place of a loop start and means that the last step is held.
    EXPECT_EQ(dir.read("hero.anim"), expected);
}

TEST(pack_sprites_frames, sheet_data_refusals_write_nothing)
{
    const aseprite_sheet art = padded_sheet();
    const struct {
        const char* name;
        std::string data;
        std::vector<std::string> extra;
        std::string message;
    } cases[] = {
        {"malformed", "{ \"frames\": {\n  \"a\": { \"frame\": { \"x\": 0, } } }", {},
         "'d.json' (--frames), line 2, column 29: Missing a name for object member."},
        {"a rectangle outside the sheet",
         R"({"frames":[{"frame":{"x":100,"y":0,"w":16,"h":16}}]})", {},
         "'d.json' (--frames): frame 0's rectangle (x 100, y 0, w 16, h 16) lies outside 'hero.png' (112 x 40 pixels)"},
        {"too many steps",
         R"({"frames":[{"frame":{"x":0,"y":0,"w":8,"h":8},"duration":900000}],
             "meta":{"frameTags":[{"name":"long","from":0,"to":0}]}})", {},
         "'d.json' (--frames): tag 'long' takes 267 steps, but an animation holds 255"},
        {"two sheets", R"({"frames":[{"frame":{"x":0,"y":0,"w":8,"h":8}}]})", {"hero.png"},
         "--frames takes one sheet, the picture its data describes: 2 are given"},
        {"with --sprites", R"({"frames":[{"frame":{"x":0,"y":0,"w":8,"h":8}}]})", {"--sprites", "8x8"},
         "--frames does not go with --sprites: the sheet data gives each frame"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scratch_dir dir;
        dir.write("hero.png", make_rgba_png(art.sheet));
        dir.write("d.json", bytes(c.data.begin(), c.data.end()));
        std::vector<std::string> args = {"--frames", "d.json", "hero.png", "-o", "out"};
        // The extra arguments go after a command line that is complete by itself, so "two sheets"
        // names hero.png a second time and "with --sprites" adds the option that conflicts.
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const tool_result run = run_pack(dir, args);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
        EXPECT_EQ(dir.listing(), (std::vector<std::string>{"d.json", "hero.png"}));
    }
}

} // namespace

#include <spng.h>

namespace {

// A PNG as RGBA8 through libspng.
std::vector<uint32_t> decode_rgba(const bytes& png, int* width, int* height)
{
    // The context reads from the caller's buffer, so png has to stay alive until the context is
    // freed.
    spng_ctx* context = spng_ctx_new(0);
    spng_set_png_buffer(context, png.data(), png.size());
    spng_ihdr header{};
    std::vector<uint32_t> pixels;
    size_t size = 0;
    // If the header or the image cannot be decoded, the result is empty and width and height keep
    // the caller's values, so the size checks in the test fail first.
    if (spng_get_ihdr(context, &header) == 0 && spng_decoded_image_size(context, SPNG_FMT_RGBA8, &size) == 0) {
        std::vector<uint8_t> rgba(size);
        if (spng_decode_image(context, rgba.data(), rgba.size(), SPNG_FMT_RGBA8, 0) == 0) {
            *width = static_cast<int>(header.width);
            *height = static_cast<int>(header.height);
            for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
                // Alpha is dropped, leaving 0xRRGGBB, the form that widened returns.
                pixels.push_back(static_cast<uint32_t>(rgba[i]) << 16 | rgba[i + 1] << 8 | rgba[i + 2]);
            }
        }
    }
    spng_ctx_free(context);
    return pixels;
}

uint32_t widened(uint16_t colour)
{
    // Multiplying by 17 repeats the 4 bits in both halves of a byte: 15 becomes 255 and 8 becomes
    // 0x88, so 0xF08 widens to 0xFF0088.
    return static_cast<uint32_t>(((colour >> 8) & 15) * 17) << 16 | (((colour >> 4) & 15) * 17) << 8 |
           ((colour & 15) * 17);
}

// The test works out the viewer's cell size from the .spr, then finds each sheet pixel in the
// viewer's picture by way of its offset from the pivot.
TEST(view_sprites, the_contact_sheet_shows_every_frame_as_its_cell)
{
    scratch_dir dir;
    const colour_picture sheet = blob_sheet(4, 2, 32, 32, 12);
    dir.write("hero.png", make_rgba_png(sheet));
    ASSERT_EQ(run_pack(dir, {"--sprites", "32x32", "hero.png", "-o", "hero", "--pivot", "16,31"}).status, 0);
    const tool_result view = run_tool(dir.path(), {"--sprites", "hero", "-o", "frames.png"}, TILVEX_VIEW_BINARY);
    ASSERT_EQ(view.status, 0) << view.errors;
    // The cell: the box of every sprite from the pivot, (0, 0) to (1, 1) at least.
    const bytes spr = dir.read("hero.spr");
    // The box starts as the single pixel at the pivot, so the pivot is inside it even when the
    // sprites all lie to one side.
    int left = 0, top = 0, right = 1, bottom = 1;
    for (int f = 0; f < u16(spr, 0); ++f) {
        const size_t record = static_cast<size_t>(u16(spr, 2 + 2 * static_cast<size_t>(f)));
        for (int s = 0; s < spr[record]; ++s) {
            // Sprite s starts at record + 1 + 4 * s. Its first two bytes are the attribute word,
            // so y is at + 3 and x at + 4 from the record.
            const int y = static_cast<int8_t>(spr[record + 3 + 4 * static_cast<size_t>(s)]);
            const int x = static_cast<int8_t>(spr[record + 4 + 4 * static_cast<size_t>(s)]);
            left = std::min(left, x);
            top = std::min(top, y);
            // A sprite is 8 pixels wide, so x + 8 is the first column after it; right and bottom
            // are exclusive.
            right = std::max(right, x + 8);
            bottom = std::max(bottom, y + 8);
        }
    }
    int width = 0, height = 0;
    const std::vector<uint32_t> picture = decode_rgba(dir.read("frames.png"), &width, &height);
    const int cell_w = right - left, cell_h = bottom - top;
    // The eight frames stand in one row, each followed by a line of one pixel, with one more line
    // before the first. The height has a line above and one below.
    ASSERT_EQ(width, 8 * (cell_w + 1) + 1);
    ASSERT_EQ(height, cell_h + 2);
    for (int f = 0; f < 8; ++f) {
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                // x - 16 and y - 31 are offsets from the pivot given to the run. Taking away left
                // and top makes them positions in the cell, and the 1 steps over the border line.
                const int cx = 1 + f * (cell_w + 1) + x - 16 - left;
                const int cy = 1 + y - 31 - top;
                const uint16_t want = colour12(sheet.at((f % 4) * 32 + x, (f / 4) * 32 + y));
                const uint32_t got = picture[static_cast<size_t>(cy) * width + cx];
                // Bit 15 marks a clear pixel. The viewer shows either of two fixed colours there,
                // and the test accepts both.
                if (want & 0x8000) {
                    ASSERT_TRUE(got == 0x404040 || got == 0xFF00FF) << "frame " << f << " at " << x << "," << y;
                } else {
                    ASSERT_EQ(got, widened(want)) << "frame " << f << " at " << x << "," << y;
                }
            }
        }
    }
}

} // namespace

namespace {

TEST(pack_sprites, alpha_below_half_is_transparent_and_counted)
{
    // A 16 x 16 frame: a block of opaque red, three of its pixels at alpha
    // 64 (transparent) and two at alpha 200 (kept).
    scratch_dir dir;
    colour_picture sheet{16, 16, std::vector<uint32_t>(16 * 16, CLEAR)};
    for (int y = 4; y < 12; ++y) {
        for (int x = 4; x < 12; ++x) {
            sheet.set(x, y, 0xFFFF0000);
        }
    }
    // Alpha 0x40 is 64, below half, and 0xC8 is 200, above it. The green pixel differs in colour
    // from the block, so keeping it by mistake would also bring in a third colour.
    sheet.set(4, 4, 0x40FF0000);
    sheet.set(5, 4, 0x40FF0000);
    sheet.set(6, 4, 0x4000FF00);
    sheet.set(11, 11, 0xC8FF0000);
    sheet.set(10, 11, 0xC80000FF);
    dir.write("s.png", make_rgba_png(sheet));
    const tool_result run = run_pack(dir, {"--sprites", "16x16", "s.png", "-o", "out"});
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.output.find("5 partly transparent pixels: 3 below half alpha made transparent, 2 kept\n"),
              std::string::npos)
        << run.output;
    const auto frames = draw_frames(dir.read("out.spr"), dir.read("out.gfx"), dir.read("out.pal"), false, 0, 8, 16, 16, 0, 0);
    ASSERT_EQ(frames.size(), 1u);
    // Pixels are found at y * 16 + x. The cleared ones read 0x8000, while the two kept at alpha
    // 200 read as full red and full blue, since a sprite pixel is either shown or not.
    EXPECT_EQ(frames[0][4 * 16 + 4], 0x8000);
    EXPECT_EQ(frames[0][4 * 16 + 6], 0x8000);
    EXPECT_EQ(frames[0][4 * 16 + 7], 0x0F00);
    EXPECT_EQ(frames[0][11 * 16 + 11], 0x0F00);
    EXPECT_EQ(frames[0][11 * 16 + 10], 0x000F);
}

} // namespace

namespace {

// --format c and asm: the same bytes as the binary files in the arrays, and
// a define for each tag's animation number and frame count; a host program
// built from the outputs writes its arrays back and prints the defines.
TEST(pack_sprites_frames, c_and_asm_hold_the_binary_bytes_and_the_tags)
{
#if defined(TILVEX_HOST_CC)
    for (const char* format : {"c", "asm"}) {
        SCOPED_TRACE(format);
        scratch_dir dir;
        const aseprite_sheet art = padded_sheet();
        dir.write("hero.png", make_rgba_png(art.sheet));
        dir.write("hero.json", bytes(PADDED_DATA, PADDED_DATA + std::strlen(PADDED_DATA)));
        const std::vector<std::string> common = {"--frames", "hero.json", "hero.png", "-o", "hero", "--pivot", "16,31"};
        ASSERT_EQ(run_pack(dir, common).status, 0);
        std::vector<std::string> source = common;
        source.insert(source.end(), {"--format", format, "--target", "host", "-o", "src"});
        // Removes elements 3 and 4, the "-o" and "hero" copied from common, so that "-o src" is
        // the one output name given. The positions depend on the order of the arguments in common.
        source.erase(source.begin() + 3, source.begin() + 5); // the first -o hero
        const tool_result packed = run_pack(dir, source);
        ASSERT_EQ(packed.status, 0) << packed.errors;
        // The program writes each array to a file named a, using the size declared with it, so
        // that a wrong size shows up as a difference from the binary file. It uses the names made
        // from the prefix src and the tags walk and hit.
        const std::string program = R"(#include <stdio.h>
#include "src.h"
static void put(const char* name, const uint8_t* bytes, size_t size)
{
    FILE* file = fopen(name, "wb");
    fwrite(bytes, 1, size, file);
    fclose(file);
}
int main(void)
{
    put("a.gfx", src_tiles, src_tiles_size);
    put("a.pal", src_palettes, src_palettes_size);
    put("a.spr", src_sprites, src_sprites_size);
    put("a.anim", src_animations, src_animations_size);
    printf("%d %d %d %d %d %d\n", src_frame_count, src_animation_count, src_anim_walk, src_anim_walk_frames,
           src_anim_hit, src_anim_hit_frames);
    return 0;
}
)";
        dir.write("game.c", bytes(program.begin(), program.end()));
        // With -Werror a warning in the generated header or source fails the test too. The second
        // source is src.c or src.s according to the format.
        const tool_result built = run_tool(dir.path(), {"-std=c99", "-Wall", "-Werror", "-o", "game", "game.c",
                                                        std::string("src.") + (std::string(format) == "c" ? "c" : "s")},
                                           TILVEX_HOST_CC, 60);
        ASSERT_EQ(built.status, 0) << built.output << built.errors;
        const tool_result ran = run_tool(dir.path(), {}, dir.file("game"));
        ASSERT_EQ(ran.status, 0);
        // 4 frames and 2 animations; walk is animation 0 with 3 frames, hit is animation 1 with 1
        // frame. Walk counts the frames of its tag and not the 5 steps it plays.
        EXPECT_EQ(ran.output, "4 2 0 3 1 1\n");
        for (const char* suffix : {".gfx", ".pal", ".spr", ".anim"}) {
            EXPECT_EQ(dir.read(std::string("a") + suffix), dir.read(std::string("hero") + suffix)) << suffix;
        }
    }
#else
    // Reports the test as skipped, so a build without a host compiler does not show it as passed.
    GTEST_SKIP() << "no host C compiler in this build";
#endif
}

} // namespace

namespace {

TEST(pack_sprites, a_pose_moved_or_mirrored_takes_the_same_sprites_and_tiles)
{
    // Frame 0 a pose; frame 1 the same pose 3 right and 2 down; frame 2 it
    // mirrored left to right. Alone, frame 0 stores some tiles: the three
    // together store no more, and every frame draws back as its cell.
    const colour_picture pose = blob_sheet(1, 1, 32, 32, 21);
    // The box starts inside out, so the first pixel found sets all four edges. A pose with no
    // pixels leaves right at -1, and the assertion after the loops stops the test there.
    int left = 32, top = 32, right = -1, bottom = -1;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            if (pose.at(x, y) != CLEAR) {
                left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
            }
        }
    }
    ASSERT_GE(right, 0);
    // Three frames of 40 x 40 at x 0, 40 and 80.
    colour_picture wide = blank(120, 40);
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            // Frame 0 holds the pose moved to its top left corner. A pose is at most 32 wide, so
            // even frame 1, 3 to the right, ends by column 34 of its 40 and stays clear of frame
            // 2.
            wide.set(x - left, y - top, pose.at(x, y));
            wide.set(40 + 3 + x - left, 2 + y - top, pose.at(x, y));
            // The columns run backwards within the box: the pose's left edge lands at right - left
            // and its right edge at 0.
            wide.set(80 + (right - left) - (x - left), y - top, pose.at(x, y));
        }
    }
    scratch_dir dir;
    // Frame 0 is copied out of the wide sheet, so both runs start from exactly the same pose.
    colour_picture first = blank(40, 40);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            first.set(x, y, wide.at(x, y));
        }
    }
    dir.write("one.png", make_rgba_png(first));
    dir.write("three.png", make_rgba_png(wide));
    const tool_result alone = run_pack(dir, {"--sprites", "40x40", "one.png", "-o", "one"});
    const tool_result three = run_pack(dir, {"--sprites", "40x40", "three.png", "-o", "three"});
    ASSERT_EQ(alone.status, 0) << alone.errors;
    ASSERT_EQ(three.status, 0) << three.errors;
    // The bytes are compared and not just the size: the moved copy has to be met by other offsets
    // and the mirrored one by flip bits, with no tile added or reordered.
    EXPECT_EQ(dir.read("three.gfx"), dir.read("one.gfx"));
    const auto frames = draw_frames(dir.read("three.spr"), dir.read("three.gfx"), dir.read("three.pal"), false, 0, 8,
                                    40, 40, 0, 0);
    ASSERT_EQ(frames.size(), 3u);
    for (int f = 0; f < 3; ++f) {
        // Equal tiles alone would not show that the flips and offsets are right; drawing each
        // frame back does.
        EXPECT_EQ(frames[f], cell(wide, f * 40, 0, 40, 40, false, 0)) << "frame " << f;
    }
}

} // namespace
