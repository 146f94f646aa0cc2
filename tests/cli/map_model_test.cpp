// Map mode on pictures full of repeats, through the built binary: the
// graphics, map and palette files must be, byte for byte, what a plain
// model of the map computes here from the pixels.
#include "support/bmp_builder.h"
#include "support/tool_run.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

using tile = std::array<uint8_t, 32>;

// The model: tiles in map order (tile rows top down, left to right), each
// looked up among the unique tiles so far, in order, unchanged, mirrored
// left-right, top-bottom, then both ways; mirrors worked out pixel by pixel.
struct map_files {
    bytes graphics;
    bytes map;
    bytes palette_words;
    int unique = 0;
    int removed = 0;
    int flagged[4] = {}; // repeats found as each image
};

tile tile_at(const picture& image, int tile_x, int tile_y, bool hflip, bool vflip)
{
    tile t{};
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const int source_x = tile_x * 8 + (hflip ? 7 - x : x);
            const int source_y = tile_y * 8 + (vflip ? 7 - y : y);
            const uint8_t index = image.at(source_x, source_y);
            t[4 * y + x / 2] |= static_cast<uint8_t>(x % 2 == 0 ? index << 4 : index);
        }
    }
    return t;
}

map_files model_map(const picture& image, const palette& colors)
{
    map_files files;
    std::vector<tile> uniques;
    for (int ty = 0; ty < image.height / 8; ++ty) {
        for (int tx = 0; tx < image.width / 8; ++tx) {
            const tile images[4] = {tile_at(image, tx, ty, false, false), tile_at(image, tx, ty, true, false),
                                    tile_at(image, tx, ty, false, true), tile_at(image, tx, ty, true, true)};
            int entry = -1;
            for (size_t u = 0; u < uniques.size() && entry < 0; ++u) {
                for (int k = 0; k < 4 && entry < 0; ++k) {
                    if (uniques[u] == images[k]) {
                        entry = static_cast<int>(u) | (k & 1 ? 0x4000 : 0) | (k & 2 ? 0x8000 : 0);
                        files.removed += 1;
                        files.flagged[k] += 1;
                    }
                }
            }
            if (entry < 0) {
                entry = static_cast<int>(uniques.size());
                uniques.push_back(images[0]);
                files.graphics.insert(files.graphics.end(), images[0].begin(), images[0].end());
            }
            files.map.push_back(static_cast<uint8_t>(entry & 0xFF));
            files.map.push_back(static_cast<uint8_t>(entry >> 8));
        }
    }
    files.unique = static_cast<int>(uniques.size());
    for (uint32_t color : colors) {
        const uint32_t word = (color >> 20 & 0xF) << 8 | (color >> 12 & 0xF) << 4 | (color >> 4 & 0xF);
        files.palette_words.push_back(static_cast<uint8_t>(word & 0xFF));
        files.palette_words.push_back(static_cast<uint8_t>(word >> 8));
    }
    return files;
}

// The pictures: random tiles, most positions then overwritten by an earlier
// position's tile in any mirror image, some of those then changed in one
// pixel, some made symmetric.
enum picture_kind { mirrored_repeats, shared_rows, full_store };

struct picture_case {
    const char* name;
    picture_kind kind;
    int tiles_wide;
    int tiles_high;
    uint32_t seed;
};

void make_symmetric(picture* image, int tx, int ty, int how)
{
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const int px = tx * 8 + x;
            const int py = ty * 8 + y;
            switch (how) {
            case 0: // left-right
                if (x >= 4) {
                    image->set(px, py, image->at(tx * 8 + 7 - x, py));
                }
                break;
            case 1: // top-bottom
                if (y >= 4) {
                    image->set(px, py, image->at(px, ty * 8 + 7 - y));
                }
                break;
            case 2: // a half turn
                if (y >= 4) {
                    image->set(px, py, image->at(tx * 8 + 7 - x, ty * 8 + 7 - y));
                }
                break;
            default: // one colour
                image->set(px, py, 5);
                break;
            }
        }
    }
}

picture make_picture(const picture_case& c)
{
    picture image = random_picture(c.tiles_wide * 8, c.tiles_high * 8, c.seed);
    std::mt19937 random(c.seed * 31u + 7u);
    const int positions = c.tiles_wide * c.tiles_high;
    if (c.kind == shared_rows) {
        // Every tile row one of four rows of pixels: unrelated tiles share
        // rows everywhere, and many agree in all rows but one or two.
        uint8_t rows[4][8];
        for (auto& row : rows) {
            for (uint8_t& pixel : row) {
                pixel = static_cast<uint8_t>(random() & 15);
            }
        }
        for (int p = 0; p < positions; ++p) {
            for (int y = 0; y < 8; ++y) {
                const uint8_t* row = rows[random() % 4];
                for (int x = 0; x < 8; ++x) {
                    image.set((p % c.tiles_wide) * 8 + x, (p / c.tiles_wide) * 8 + y, row[x]);
                }
            }
        }
    }
    // In a full store exactly 1,025 positions, the last among them, keep
    // their own random tile; every other one repeats an earlier position.
    std::vector<bool> keeps(positions, false);
    if (c.kind == full_store) {
        keeps[0] = true;
        keeps[positions - 1] = true;
        for (int kept = 2; kept < 1025;) {
            const int p = 1 + static_cast<int>(random() % static_cast<uint32_t>(positions - 2));
            if (!keeps[p]) {
                keeps[p] = true;
                kept += 1;
            }
        }
    }
    for (int p = 1; p < positions; ++p) {
        const int tx = p % c.tiles_wide;
        const int ty = p / c.tiles_wide;
        const uint32_t roll = random() % 20;
        if (c.kind == full_store ? keeps[p] : roll < 7) {
            continue;
        }
        const int from = static_cast<int>(random() % static_cast<uint32_t>(p));
        copy_tile(&image, from % c.tiles_wide, from / c.tiles_wide, tx, ty, (random() & 1) != 0, (random() & 2) != 0);
        if (c.kind == full_store) {
            continue;
        }
        if (roll < 9) {
            const int x = static_cast<int>(random() % 8);
            const int y = static_cast<int>(random() % 8);
            image.set(tx * 8 + x, ty * 8 + y, static_cast<uint8_t>((image.at(tx * 8 + x, ty * 8 + y) + 1) & 15));
        } else if (roll < 11) {
            make_symmetric(&image, tx, ty, static_cast<int>(random() % 4));
        }
    }
    return image;
}

palette random_palette(uint32_t seed)
{
    std::mt19937 random(seed);
    palette colors{};
    for (uint32_t& color : colors) {
        color = random() & 0xFFFFFF;
    }
    return colors;
}

void PrintTo(const picture_case& c, std::ostream* out)
{
    *out << c.name;
}

class map_model : public testing::TestWithParam<picture_case> {};

TEST_P(map_model, same_files_as_the_model)
{
    const picture_case& c = GetParam();
    const picture image = make_picture(c);
    const palette colors = random_palette(c.seed);
    const map_files expected = model_map(image, colors);
    // The picture is what the case says: hundreds of unique tiles, within
    // what the store holds, and repeats found as every image.
    ASSERT_GE(expected.unique, 300);
    ASSERT_LE(expected.unique, 1025);
    if (c.kind == full_store) {
        ASSERT_EQ(1025, expected.unique);
    }
    for (int k = 0; k < 4; ++k) {
        ASSERT_GE(expected.flagged[k], 20) << "repeats found as image " << k;
    }

    scratch_dir dir;
    const bytes bitmap = make_bmp(image, colors);
    dir.write("level.bmp", bitmap);
    tool_result run = run_tool(dir.path(), {"level.bmp", "-map"});
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(banner_text() + size_lines(image.width, image.height) + COLOR_LINES +
                  map_summary_line(expected.removed) + DONE_TEXT,
              run.output);
    // Tile 1024 is stored but beyond what the console addresses: said, not refused.
    const std::string index_hint = "tilvex: 'level.bmp': the map uses tile index 1024, but the console addresses "
                                   "tiles 0 to 1023 only; make one tile repeat another, or split the picture\n";
    EXPECT_EQ(expected.unique == 1025 ? index_hint : "", run.errors);
    EXPECT_EQ((std::vector<std::string>{"level.bmp", "level.gfx", "level.map", "level.pal"}), dir.listing());
    EXPECT_TRUE(expected.graphics == dir.read("level.gfx")) << "graphics differ from the model";
    const bytes map = dir.read("level.map");
    ASSERT_EQ(expected.map.size(), map.size());
    int wrong = 0;
    for (size_t at = 0; at < map.size(); at += 2) {
        if (get_u16(map, at) != get_u16(expected.map, at) && ++wrong <= 5) {
            ADD_FAILURE() << "map entry " << at / 2 << " is " << get_u16(map, at) << ", the model's "
                          << get_u16(expected.map, at);
        }
    }
    EXPECT_EQ(0, wrong) << "map entries differ from the model";
    EXPECT_EQ(expected.palette_words, dir.read("level.pal"));
    EXPECT_EQ(bitmap, dir.read("level.bmp"));
}

const picture_case PICTURES[] = {
    {"mirrored_repeats", mirrored_repeats, 48, 32, 41},
    {"shared_rows", shared_rows, 40, 32, 42},
    {"full_store", full_store, 50, 40, 43},
};

std::string picture_name(const testing::TestParamInfo<picture_case>& param)
{
    return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(pictures, map_model, testing::ValuesIn(PICTURES), picture_name);

} // namespace
