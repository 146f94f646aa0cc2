// The fixtures and the model, written from the formats' rules alone.
#include "pack/pack_fixtures.h"

#include "support/png_builder.h"

#include <zlib.h>

#include <algorithm>
#include <map>
#include <random>
#include <stdexcept>

// Builds the pack tests' pictures, encodes them as PNG or BMP, and works out separately the
// graphics, palettes and screen entries that a pack of one palette should give. Random pictures
// use raw mt19937 output, so a seed gives the same picture on every platform; `colours` must not
// be empty, and a repeated tile copies a lower-numbered one, already drawn. The model reduces
// pixels with colour12, turns them into indices, compares tiles in one packed form (4 bytes a row,
// left pixel in the high nibble) and converts them to the mode's format on output.
colour_picture random_colour_picture(int tiles_wide, int tiles_high, const std::vector<uint32_t>& colours,
                                     uint32_t seed)
{
    colour_picture image;
    image.width = tiles_wide * 8;
    image.height = tiles_high * 8;
    image.argb.assign(static_cast<size_t>(image.width) * image.height, 0);
    std::mt19937 random(seed);
    for (int t = 0; t < tiles_wide * tiles_high; ++t) {
        const int tx = t % tiles_wide * 8;
        const int ty = t / tiles_wide * 8;
        if (t >= 2 && t % 4 == 3) {
            const int from = static_cast<int>(random() % static_cast<uint32_t>(t));
            const int fx = from % tiles_wide * 8;
            const int fy = from / tiles_wide * 8;
            const int flips = static_cast<int>(random() % 4);
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < 8; ++x) {
                    const int sx = (flips & 1) ? 7 - x : x;
                    const int sy = (flips & 2) ? 7 - y : y;
                    image.set(tx + x, ty + y, image.at(fx + sx, fy + sy));
                }
            }
            continue;
        }
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                // The first colour is the most frequent: half of the pixels.
                const uint32_t pick = random() % (2 * colours.size());
                // With five colours pick runs from 0 to 9: 0 to 5 give the first colour, 6 to 9
                // one each of the others.
                image.set(tx + x, ty + y, colours[pick < colours.size() ? 0 : pick - colours.size()]);
            }
        }
    }
    return image;
}

namespace {

void put_be32(bytes* data, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        data->push_back(static_cast<uint8_t>(value >> shift));
    }
}

} // namespace

bytes make_rgba_png(const colour_picture& image)
{
    png_chunk header{"IHDR", {}};
    put_be32(&header.data, static_cast<uint32_t>(image.width));
    put_be32(&header.data, static_cast<uint32_t>(image.height));
    header.data.insert(header.data.end(), {8, 6, 0, 0, 0});
    bytes raw;
    for (int y = 0; y < image.height; ++y) {
        // Each PNG row starts with its filter type; 0 leaves the samples unfiltered.
        raw.push_back(0);
        for (int x = 0; x < image.width; ++x) {
            const uint32_t p = image.at(x, y);
            raw.insert(raw.end(), {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p),
                                   static_cast<uint8_t>(p >> 24)});
        }
    }
    // compress reads the buffer's capacity from `size` and puts the real length there, so the
    // buffer starts at the worst case and is cut back afterwards.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    bytes packed(size);
    if (compress(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size())) != Z_OK) {
        throw std::runtime_error("zlib");
    }
    packed.resize(size);
    return assemble_png({header, {"IDAT", packed}, {"IEND", {}}});
}

// Alpha is dropped, so only opaque pictures survive unchanged. The buffer starts at zero, which
// covers the row padding and the header fields not set below, such as compression 0.
bytes make_rgb_bmp(const colour_picture& image)
{
    const uint32_t row = static_cast<uint32_t>(image.width) * 3;
    // BMP rows end on a 4-byte boundary: 5 pixels take 15 bytes and a stride of 16.
    const uint32_t stride = (row + 3) / 4 * 4;
    const uint32_t pixels = stride * static_cast<uint32_t>(image.height);
    bytes file(54 + pixels, 0);
    file[0] = 'B';
    file[1] = 'M';
    put_u32(&file, 2, static_cast<uint32_t>(file.size()));
    put_u32(&file, 10, 54);
    put_u32(&file, 14, 40);
    put_u32(&file, 18, static_cast<uint32_t>(image.width));
    put_u32(&file, 22, static_cast<uint32_t>(image.height));
    put_u16(&file, 26, 1);
    put_u16(&file, 28, 24);
    put_u32(&file, 34, pixels);
    for (int y = 0; y < image.height; ++y) {
        size_t at = 54 + static_cast<size_t>(image.height - 1 - y) * stride;
        for (int x = 0; x < image.width; ++x) {
            const uint32_t p = image.at(x, y);
            file[at++] = static_cast<uint8_t>(p);
            file[at++] = static_cast<uint8_t>(p >> 8);
            file[at++] = static_cast<uint8_t>(p >> 16);
        }
    }
    return file;
}

// Any alpha but 0 counts as opaque. 0xFF102030 gives 0x123; 0x8000 lies outside the 12 colour
// bits, so no colour can be mistaken for it.
uint16_t colour12(uint32_t argb)
{
    if ((argb >> 24) == 0) {
        return 0x8000;
    }
    return static_cast<uint16_t>((argb >> 20 & 15) << 8 | (argb >> 12 & 15) << 4 | (argb >> 4 & 15));
}

bytes word_bytes(const std::vector<uint16_t>& words)
{
    bytes data;
    for (uint16_t word : words) {
        data.push_back(static_cast<uint8_t>(word & 0xFF));
        data.push_back(static_cast<uint8_t>(word >> 8));
    }
    return data;
}

// An odd last byte is ignored, and empty data gives no words.
std::vector<uint16_t> bytes_words(const bytes& data)
{
    std::vector<uint16_t> words;
    for (size_t i = 0; i + 1 < data.size(); i += 2) {
        words.push_back(static_cast<uint16_t>(data[i] | data[i + 1] << 8));
    }
    return words;
}

namespace {

int index_at(const bytes& packed, int x, int y)
{
    const uint8_t byte = packed[static_cast<size_t>(y * 4 + x / 2)];
    return x % 2 == 0 ? byte >> 4 : byte & 15;
}

bytes flipped(const bytes& packed, bool h, bool v)
{
    bytes out(32, 0);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const int index = index_at(packed, h ? 7 - x : x, v ? 7 - y : y);
            out[static_cast<size_t>(y * 4 + x / 2)] |= static_cast<uint8_t>(x % 2 == 0 ? index << 4 : index);
        }
    }
    return out;
}

// Weighted brightness, rounded by the 500, then turned round so that 0 is the lightest: 0xFFF
// gives 0, 0x000 gives 15, and 0xF00 (4485 + 500, cut to 4) gives 11.
int level_of(uint16_t colour)
{
    const int r = colour >> 8 & 15, g = colour >> 4 & 15, b = colour & 15;
    return 15 - (299 * r + 587 * g + 114 * b + 500) / 1000;
}

} // namespace

// In the planar modes plane p takes bit p of each index, the leftmost pixel in bit 7: a row of
// indices 1, 2 and six zeros is 80 40 in two planes. Two planes hold indices 0 to 3 only; higher
// bits are lost.
bytes model_native_tile(model_mode mode, const bytes& packed)
{
    bytes out;
    for (int y = 0; y < 8; ++y) {
        if (mode == model_mode::wsc_packed) {
            out.insert(out.end(), packed.begin() + y * 4, packed.begin() + y * 4 + 4);
            continue;
        }
        const int planes = mode == model_mode::wsc ? 4 : 2;
        for (int p = 0; p < planes; ++p) {
            uint8_t plane = 0;
            for (int x = 0; x < 8; ++x) {
                plane = static_cast<uint8_t>(plane | ((index_at(packed, x, y) >> p) & 1) << (7 - x));
            }
            out.push_back(plane);
        }
    }
    return out;
}

model_pack model_single_palette(const std::vector<colour_picture>& pictures, model_mode mode, int tile_base,
                                int palette_base, const std::vector<bytes>& given)
{
    model_pack result;
    std::map<uint16_t, long> counts;
    bool transparent = false;
    for (const colour_picture& image : pictures) {
        for (uint32_t p : image.argb) {
            const uint16_t c = colour12(p);
            transparent = transparent || c == 0x8000;
            // A transparent pixel adds 0 to key 0 instead of counting as black. That can leave a
            // key with count 0, which the values below skip.
            counts[c & 0x0FFF] += c == 0x8000 ? 0 : 1;
        }
    }
    const bool mono = mode == model_mode::ws;
    uint16_t zero = 0x8000;
    if (!transparent) {
        long best = -1;
        for (const auto& [colour, count] : counts) {
            // The map runs in ascending order and only a larger count wins, so a tie goes to the
            // lowest colour.
            if (count > best) {
                best = count;
                zero = colour;
            }
        }
    }
    result.colour_zero = zero == 0x8000 ? 0 : zero;
    // An opaque ws palette shows index 0 like any other, so no colour is set aside for it. With
    // transparent pixels `zero` stays 0x8000, and only those pixels take index 0.
    const bool opaque_mono = mono && !transparent;
    auto is_zero = [&](uint16_t c) { return !opaque_mono && (c == 0x8000 || c == zero); };
    // Values: colours, or in ws the grey levels.
    std::vector<int> values;
    for (const auto& [colour, count] : counts) {
        if (count > 0 && !is_zero(colour)) {
            values.push_back(mono ? level_of(colour) : colour);
        }
    }
    // In ws two colours can share a grey level or arrive out of order, so positions here can serve
    // as entries only after sorting and removing repeats.
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    std::vector<int> shade_levels;
    if (mono) {
        shade_levels = values; // ascending, then the darkest repeated
        while (shade_levels.size() < 8) {
            shade_levels.push_back(values.empty() ? 0 : values.back());
        }
    }
    const int first_entry = opaque_mono ? 0 : 1;
    auto index_of = [&](uint16_t c) {
        if (is_zero(c)) {
            return 0;
        }
        const int value = mono ? level_of(c & 0x0FFF) : c;
        // Every picture pixel was counted above, so its value is found. The values must fit the
        // tile's indices: 15 beside index 0 with four bits, 3 with two, or 4 in opaque ws.
        return first_entry + static_cast<int>(std::find(values.begin(), values.end(), value) - values.begin());
    };
    int palette_number = palette_base;
    if (mono) {
        // Bit 2 of a ws palette number marks a transparent palette: base 0 becomes 4 for
        // transparent pictures, base 4 becomes 8 for opaque ones.
        while ((palette_number & 4) != (transparent ? 4 : 0)) {
            ++palette_number;
        }
    }
    // `stored` and the graphics must grow together, since a position in `stored` is the tile's
    // number in the graphics; given tiles take the first numbers in both.
    std::vector<bytes> stored = given;
    for (const bytes& tile : given) {
        const bytes native = model_native_tile(mode, tile);
        result.graphics.insert(result.graphics.end(), native.begin(), native.end());
    }
    for (const colour_picture& image : pictures) {
        std::vector<uint16_t> entries;
        for (int ty = 0; ty < image.height / 8; ++ty) {
            for (int tx = 0; tx < image.width / 8; ++tx) {
                bytes packed(32, 0);
                for (int y = 0; y < 8; ++y) {
                    for (int x = 0; x < 8; ++x) {
                        const int index = index_of(colour12(image.at(tx * 8 + x, ty * 8 + y)));
                        packed[static_cast<size_t>(y * 4 + x / 2)] |=
                            static_cast<uint8_t>(x % 2 == 0 ? index << 4 : index);
                    }
                }
                int found = -1;
                int flips = 0;
                // Both loops stop at the first match, so the lowest tile wins and then the lowest
                // f: 0 plain, 1 H, 2 V, 3 both. A repeated symmetric tile thus gets no flip.
                for (size_t s = 0; s < stored.size() && found < 0; ++s) {
                    for (int f = 0; f < 4 && found < 0; ++f) {
                        if (flipped(stored[s], f & 1, f & 2) == packed) {
                            found = static_cast<int>(s);
                            flips = f;
                        }
                    }
                }
                if (found < 0) {
                    found = static_cast<int>(stored.size());
                    stored.push_back(packed);
                    const bytes native = model_native_tile(mode, packed);
                    result.graphics.insert(result.graphics.end(), native.begin(), native.end());
                } else {
                    result.reused += 1;
                }
                const int tile = tile_base + found;
                // Tile 513 in palette 2, mirrored H, is 0x4000 + 0x2000 + 0x0400 + 1 = 0x6401: bit
                // 13 stands for the 512 that the low nine bits cannot hold.
                entries.push_back(static_cast<uint16_t>((flips & 1 ? 0x4000 : 0) | (flips & 2 ? 0x8000 : 0) |
                                                        (tile >= 512 ? 0x2000 : 0) | palette_number << 9 | (tile & 511)));
            }
        }
        result.maps.push_back(word_bytes(entries));
    }
    result.stored = static_cast<int>(stored.size());
    if (mono) {
        // The ports from the base to the one palette, 2 bytes each; the
        // shade table apart.
        std::vector<uint16_t> ports(static_cast<size_t>(palette_number - palette_base + 1), 0);
        uint16_t word = 0;
        for (size_t e = 0; e < values.size(); ++e) {
            // Shade e goes to the nibble of the entry index_of gives: four opaque greys make
            // 0x3210, three beside a transparent index 0 make 0x2100. Ports before the chosen
            // palette stay 0.
            word = static_cast<uint16_t>(word | e << (4 * (e + first_entry)));
        }
        ports.back() = word;
        result.palettes = word_bytes(ports);
        for (int b = 0; b < 4; ++b) {
            // The even shade takes the low nibble: levels 0, 5, 10, 15 give 50 FA FF FF.
            result.shades.push_back(static_cast<uint8_t>(shade_levels[2 * b] | shade_levels[2 * b + 1] << 4));
        }
    } else {
        std::vector<uint16_t> words(16, 0);
        words[0] = result.colour_zero;
        for (size_t e = 0; e < values.size(); ++e) {
            words[e + 1] = static_cast<uint16_t>(values[e]);
        }
        result.palettes = word_bytes(words);
    }
    return result;
}
