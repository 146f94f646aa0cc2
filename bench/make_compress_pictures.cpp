// Writes the compression benchmark's pictures, 4-bit bitmaps with a grey
// palette, each a kind of game graphics tilvex-pack turns into tiles and maps:
//
//   tileart.bmp  256 x 256: 1024 distinct tiles of bricks, gradients and
//                outlines in a few colours (a 32 KiB tile set in 4bpp)
//   font.bmp     128 x 48: 96 two-colour glyphs of strokes
//   dithered.bmp 224 x 144: one screen of ordered-dithered shading
//   level.bmp    1024 x 256: sky, ground, platforms and a few objects
//   noise.bmp    128 x 64: random pixels
//
//   make_compress_pictures SEED DIRECTORY
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

// Draws five synthetic pictures as one palette index per pixel and packs each into a 4-bit bitmap
// file. main seeds one generator and hands it to each maker in table order, so an added draw or a
// changed order alters all pictures that follow. The makers start from a blank picture of fixed
// size and paint through at(), which checks no bounds, so their coordinate ranges must keep within
// the image. write_bmp builds the whole file in memory before it opens the output.
struct picture {
    int width;
    int height;
    std::vector<uint8_t> pixels; // one index a byte, top row first
    uint8_t& at(int x, int y) {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
};

picture blank(int width, int height) {
    return picture{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * static_cast<size_t>(height), 0)};
}

// Appends the low byte first, as the bitmap format requires: 0x1234 becomes 34 12.
void put16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

bool write_bmp(const std::string& path, const picture& image) {
    // Pads each row to a multiple of 4 bytes: a width of 128 needs 64 and no padding, while a
    // width of 10 would need 5 and get 8. The width must be even, because pixels are packed in
    // pairs.
    const uint32_t row_bytes = static_cast<uint32_t>((image.width / 2 + 3) / 4 * 4);
    const uint32_t pixel_offset = 14 + 40 + 64;
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    // The headers and the palette take 118 bytes, so the 128 x 48 font gives 118 + 64 * 48 = 3190.
    put32(out, pixel_offset + row_bytes * static_cast<uint32_t>(image.height));
    put32(out, 0);
    put32(out, pixel_offset);
    put32(out, 40);
    put32(out, static_cast<uint32_t>(image.width));
    put32(out, static_cast<uint32_t>(image.height));
    put16(out, 1);
    put16(out, 4);
    // The last six header fields in order: no compression, an image size of 0 (allowed when
    // uncompressed), 2835 pixels per metre both ways, then 16 colours used and 16 important.
    for (int i = 0; i < 6; ++i) {
        put32(out, i == 2 || i == 3 ? 2835 : (i == 4 || i == 5 ? 16 : 0));
    }
    for (uint32_t grey = 0; grey < 16; ++grey) {
        // The factor 17 spreads 0 to 15 evenly over 0 to 255. The fourth byte of the entry stays
        // 0.
        const uint32_t level = grey * 17;
        put32(out, level | level << 8 | level << 16);
    }
    // A positive height in the header means that the bottom row is stored first.
    for (int y = image.height - 1; y >= 0; --y) {
        const size_t start = out.size();
        for (int x = 0; x < image.width; x += 2) {
            const size_t place = static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x);
            // The left pixel goes in the high half. Indices must stay below 16, or the right pixel
            // would spill into its neighbour.
            out.push_back(static_cast<uint8_t>(image.pixels[place] << 4 | image.pixels[place + 1]));
        }
        while (out.size() - start < row_bytes) {
            out.push_back(0);
        }
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    return std::fclose(file) == 0 && written;
}

// One tile of game art: a brick wall, a shaded gradient or an outlined shape,
// in a few colours; `number` makes each of the 1024 different.
void draw_art_tile(picture& image, int tile_x, int tile_y, int number, std::mt19937& random) {
    const int kind = number % 4;
    // From 1 to 12, which keeps the base apart from the background 0 and the highlight 15. The
    // gradient adds at most 14 / 4 = 3, so it reaches 15 without wrapping.
    const uint8_t base = static_cast<uint8_t>(1 + random() % 12);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            uint8_t value = base;
            switch (kind) {
            case 0: // bricks
                value = (y % 4 == 3 || (x + (y / 4) * 4) % 8 == 0) ? 0 : base;
                break;
            case 1: // a gradient
                value = static_cast<uint8_t>((base + (x + y) / 4) & 15);
                break;
            case 2: // an outlined disc
                value = (x - 3) * (x - 3) + (y - 3) * (y - 3) < 10 ? base : 0;
                // Squared distances 6 to 9 from (3, 3) form the rim: (5, 3) at 4 is filled, (6, 3)
                // at 9 is rim, and (6, 4) at 10 is background.
                if ((x - 3) * (x - 3) + (y - 3) * (y - 3) >= 6 && (x - 3) * (x - 3) + (y - 3) * (y - 3) < 10) {
                    value = 15;
                }
                break;
            default: // a plain tile with a shine
                value = x == y ? 15 : base;
            }
            image.at(tile_x * 8 + x, tile_y * 8 + y) = value;
        }
    }
    // What makes the tile its own: a few changed pixels.
    const int changes = 1 + number / 256;
    // One change for tiles 0 to 255, rising to four for 768 to 1023. Two changes may land on the
    // same pixel.
    for (int i = 0; i < changes; ++i) {
        image.at(tile_x * 8 + static_cast<int>(random() % 8), tile_y * 8 + static_cast<int>(random() % 8)) =
            static_cast<uint8_t>(number & 15);
    }
}

picture tile_art(std::mt19937& random) {
    picture image = blank(256, 256);
    for (int tile = 0; tile < 1024; ++tile) {
        // Tiles run in raster order, 32 to a row, so tile 33 is at column 1, row 1.
        draw_art_tile(image, tile % 32, tile / 32, tile, random);
    }
    return image;
}

picture font(std::mt19937& random) {
    picture image = blank(128, 48);
    for (int glyph = 0; glyph < 96; ++glyph) {
        // Glyph 17 starts at (8, 8). The strokes keep to 6 x 7 of each 8 x 8 cell, leaving two
        // columns and a row blank between glyphs.
        const int gx = glyph % 16 * 8, gy = glyph / 16 * 8;
        // Two to four strokes from cell to cell in the glyph's 6 x 7 box.
        const int strokes = 2 + static_cast<int>(random() % 3);
        for (int stroke = 0; stroke < strokes; ++stroke) {
            int x = static_cast<int>(random() % 6), y = static_cast<int>(random() % 7);
            // Each step is -1, 0 or 1. If both are 0 the stroke is a single dot; otherwise it runs
            // straight and is cut off at the edge of the box.
            const int dx = static_cast<int>(random() % 3) - 1, dy = static_cast<int>(random() % 3) - 1;
            for (int step = 0; step < 6; ++step) {
                if (x >= 0 && x < 6 && y >= 0 && y < 7) {
                    image.at(gx + x, gy + y) = 1;
                }
                x += dx;
                y += dy;
            }
        }
    }
    return image;
}

picture dithered(std::mt19937& random) {
    // Holds each threshold from 0 to 15 once, so a fraction f raises exactly f of every 16 pixels.
    static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    picture image = blank(224, 144);
    const int cx = 60 + static_cast<int>(random() % 100), cy = 40 + static_cast<int>(random() % 60);
    for (int y = 0; y < 144; ++y) {
        for (int x = 0; x < 224; ++x) {
            const int distance = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            const int shade = 255 - (distance / 40 > 255 ? 255 : distance / 40); // 0..255
            // The shade splits into a level and a remainder in sixteenths: shade 100 gives 300, so
            // level 1 and 44 / 16 = 2, and two pixels in 16 become 2. The highest level is 765 /
            // 256 = 2, so no pixel exceeds 3.
            const int level = shade * 3 / 256;                                // four colours
            const int fraction = shade * 3 % 256 / 16;
            image.at(x, y) = static_cast<uint8_t>(level + (fraction > bayer[y % 4][x % 4] ? 1 : 0));
        }
    }
    return image;
}

picture level(std::mt19937& random) {
    picture image = blank(1024, 256);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 1024; ++x) {
            uint8_t value = 0; // sky
            if (y >= 224) {
                value = y == 224 ? 9 : static_cast<uint8_t>(((x / 8 + y / 8) % 2) ? 6 : 5); // ground
            }
            image.at(x, y) = value;
        }
    }
    // Platforms and objects on tile boundaries.
    for (int i = 0; i < 40; ++i) {
        // The ranges keep platforms inside the picture: the last column is at most 119 + 6 = 125
        // of 0 to 127, and the lowest row is 25, above the ground at row 28.
        const int tx = static_cast<int>(random() % 120), ty = 4 + static_cast<int>(random() % 22);
        const int length = 2 + static_cast<int>(random() % 6);
        for (int t = 0; t < length; ++t) {
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < 8; ++x) {
                    // The top two lines share colour 9 with the ground's surface; the body cycles
                    // through 3 to 5 along diagonals.
                    image.at((tx + t) * 8 + x, ty * 8 + y) = static_cast<uint8_t>(y < 2 ? 9 : (x + y) % 3 + 3);
                }
            }
        }
    }
    for (int i = 0; i < 12; ++i) {
        // An object covers 2 x 2 tiles, so column 125 and row 21 are the furthest starts, ending
        // at 126 and 22.
        const int tx = static_cast<int>(random() % 126), ty = 2 + static_cast<int>(random() % 20);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                if ((x - 8) * (x - 8) + (y - 8) * (y - 8) < 40) {
                    // Uses colours 10 to 14, with i shifting the pattern between objects. Objects
                    // are drawn after the platforms and so cover them where they meet.
                    image.at(tx * 8 + x, ty * 8 + y) = static_cast<uint8_t>(10 + (x * y + i) % 5);
                }
            }
        }
    }
    return image;
}

picture noise(std::mt19937& random) {
    picture image = blank(128, 64);
    for (uint8_t& pixel : image.pixels) {
        pixel = static_cast<uint8_t>(random() % 16);
    }
    return image;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_compress_pictures SEED DIRECTORY\n");
        return 1;
    }
    std::mt19937 random(static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10)));
    const std::string directory = argv[2];
    // The name becomes the file name, and the function pointer lets one loop make and write every
    // picture.
    const struct {
        const char* name;
        picture (*make)(std::mt19937&);
    } kinds[] = {{"tileart", tile_art}, {"font", font}, {"dithered", dithered}, {"level", level}, {"noise", noise}};
    for (const auto& kind : kinds) {
        // The first failed write ends the run; pictures already written stay in the directory.
        if (!write_bmp(directory + "/" + kind.name + ".bmp", kind.make(random))) {
            std::fprintf(stderr, "make_compress_pictures: cannot write %s/%s.bmp\n", directory.c_str(), kind.name);
            return 1;
        }
    }
    return 0;
}
