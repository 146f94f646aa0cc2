/*
 * Builds console tile, map and palette bytes from plain numbers, and parses rendered 8-bit BMP and
 * PNG files back into a native_picture. The builders are pure functions: the mode picks the tile
 * layout, and the word-based files share one little-endian writer. Both readers check the header
 * fields first and stop at the first mismatch, leaving its description in fault; pixels are read
 * only once the layout is known to fit. A caller should therefore look at fault before using the
 * size, indices or colours.
 */
#include "roundtrip/native_files.h"

#include <spng.h>

#include <memory>
#include <random>

namespace {

// Reads four bytes low byte first, without a bounds check, so the caller must have checked the
// size. The top byte is widened to unsigned before its shift, since a value of 0x80 or more
// shifted by 24 would not fit an int.
uint32_t get_u32(const bytes& file, size_t offset)
{
    return static_cast<uint32_t>(file[offset] | file[offset + 1] << 8 | file[offset + 2] << 16) |
           static_cast<uint32_t>(file[offset + 3]) << 24;
}

// An empty string means the field matches. Both values are taken as 64 bits, so a 32-bit header
// field is compared with a computed size without truncation.
std::string field_fault(const char* name, uint64_t found, uint64_t wanted)
{
    return found == wanted ? "" : std::string(name) + " is " + std::to_string(found) + ", not " + std::to_string(wanted);
}

} // namespace

std::vector<std::string> mode_options(console_mode mode)
{
    // There is no default case: ws breaks out to the final return, which also leaves the function
    // with a result for every path.
    switch (mode) {
    case console_mode::wsc_packed:
        return {"--mode", "wsc_packed"};
    case console_mode::wsc:
        return {"--mode", "wsc"};
    case console_mode::wsc_2bpp:
        return {"--mode", "wsc", "--bpp", "2"};
    case console_mode::ws:
        break;
    }
    return {"--mode", "ws"};
}

const char* console_mode_name(console_mode mode)
{
    switch (mode) {
    case console_mode::wsc_packed:
        return "wsc_packed";
    case console_mode::wsc:
        return "wsc";
    case console_mode::wsc_2bpp:
        return "wsc_2bpp";
    case console_mode::ws:
        break;
    }
    return "ws";
}

int tile_bytes_of(console_mode mode)
{
    return mode == console_mode::wsc_packed || mode == console_mode::wsc ? 32 : 16;
}

int colours_of(console_mode mode)
{
    return mode == console_mode::wsc_packed || mode == console_mode::wsc ? 16 : 4;
}

index_tile random_index_tile(int colours, uint32_t seed)
{
    // The standard fixes the output sequence of mt19937, and the plain modulo adds nothing
    // library-specific, so a seed gives the same tile everywhere.
    std::mt19937 random(seed);
    index_tile tile;
    for (uint8_t& index : tile) {
        index = static_cast<uint8_t>(random() % static_cast<uint32_t>(colours));
    }
    return tile;
}

// Packed rows hold two pixels a byte, left one in the high half; planar rows hold one byte per
// plane, lowest bit first, before the next row starts. A row of 5 followed by seven zeros becomes
// 50 00 00 00 packed and 80 00 80 00 in four planes. With two planes, index bits above the second
// are dropped.
bytes encode_tile(console_mode mode, const index_tile& tile)
{
    bytes out;
    for (int y = 0; y < 8; ++y) {
        const uint8_t* row = &tile[static_cast<size_t>(8 * y)];
        if (mode == console_mode::wsc_packed) {
            for (int x = 0; x < 8; x += 2) {
                out.push_back(static_cast<uint8_t>(row[x] << 4 | row[x + 1]));
            }
            continue;
        }
        const int planes = mode == console_mode::wsc ? 4 : 2;
        for (int plane = 0; plane < planes; ++plane) {
            uint8_t bits = 0;
            for (int x = 0; x < 8; ++x) {
                if (row[x] >> plane & 1) {
                    bits = static_cast<uint8_t>(bits | 0x80 >> x);
                }
            }
            out.push_back(bits);
        }
    }
    return out;
}

uint16_t screen_entry(int tile, int palette_number, bool hflip, bool vflip)
{
    // Tile 600 with palette 3 and a horizontal flip gives 0x4000 + 0x2000 + 0x600 + 88 = 0x6658.
    // The palette must be 0-15, or it would spill into the bank bit, and the single bank bit can
    // tell apart only tiles 0-1023.
    return static_cast<uint16_t>((vflip ? 0x8000 : 0) | (hflip ? 0x4000 : 0) | (tile >= 512 ? 0x2000 : 0) |
                                 palette_number << 9 | (tile % 512));
}

bytes word_bytes(const std::vector<uint16_t>& words)
{
    bytes file;
    for (uint16_t word : words) {
        file.push_back(static_cast<uint8_t>(word & 0xFF));
        file.push_back(static_cast<uint8_t>(word >> 8));
    }
    return file;
}

bytes ws_palette_file(const std::array<uint16_t, 16>& ports, int palette_base)
{
    // A base of 12 leaves four words, so eight bytes; the base must lie within 0-16.
    return word_bytes(std::vector<uint16_t>(ports.begin() + palette_base, ports.end()));
}

bytes ws_shade_file(const std::array<uint8_t, 8>& levels)
{
    bytes file;
    for (int k = 0; k < 4; ++k) {
        // The even-numbered level goes in the low half: levels 3 and 10 make 0xA3. A level above
        // 15 would corrupt its byte.
        file.push_back(static_cast<uint8_t>(levels[static_cast<size_t>(2 * k)] |
                                            levels[static_cast<size_t>(2 * k + 1)] << 4));
    }
    return file;
}

uint16_t lcd_level_word(int level)
{
    // Level 0 is white (0xFFF) and 15 black; multiplying by 0x111 copies one digit to all three
    // channels, so level 5 gives 0xAAA.
    return static_cast<uint16_t>(0x111 * (15 - level));
}

uint16_t native_picture::color12(int x, int y) const
{
    uint32_t rgb = colors[at(x, y)];
    // 0x123456 becomes 0x135: the low half of each channel is discarded.
    return static_cast<uint16_t>((rgb >> 20 & 0xF) << 8 | (rgb >> 12 & 0xF) << 4 | (rgb >> 4 & 0xF));
}

native_picture read_native_bmp(const bytes& file)
{
    native_picture result;
    // 1078 is 14 bytes of file header, 40 of information header and 256 palette entries of 4
    // bytes. The check must precede every fixed-offset read below.
    if (file.size() < 1078) {
        result.fault = "shorter than the headers: " + std::to_string(file.size()) + " bytes";
        return result;
    }
    uint32_t width = get_u32(file, 18);
    uint32_t height = get_u32(file, 22);
    uint64_t pixel_bytes = static_cast<uint64_t>(width) * height;
    // All checks are evaluated, but only the first mismatch is reported, so the order here decides
    // which one. The file size check is what keeps the row copies below in range.
    const std::string faults[] = {
        field_fault("signature", get_u16(file, 0), 'B' | 'M' << 8),
        field_fault("file size field", get_u32(file, 2), file.size()),
        field_fault("file size", file.size(), 1078 + pixel_bytes),
        field_fault("reserved fields", get_u32(file, 6), 0),
        field_fault("pixel offset", get_u32(file, 10), 1078),
        field_fault("information header size", get_u32(file, 14), 40),
        field_fault("width modulo 8", width % 8, 0),
        field_fault("height sign bit", height >> 31, 0),
        field_fault("planes", get_u16(file, 26), 1),
        field_fault("bits per pixel", get_u16(file, 28), 8),
        field_fault("compression", get_u32(file, 30), 0),
        field_fault("image size", get_u32(file, 34), pixel_bytes),
        field_fault("colours used", get_u32(file, 46), 256),
    };
    for (const std::string& fault : faults) {
        if (!fault.empty()) {
            result.fault = fault;
            return result;
        }
    }
    for (size_t n = 0; n < 256; ++n) {
        size_t at = 54 + 4 * n;
        // BMP palette entries are stored blue, green, red and a fourth byte, which is not looked
        // at.
        result.colors[n] = static_cast<uint32_t>(file[at + 2]) << 16 | file[at + 1] << 8 | file[at];
    }
    result.width = static_cast<int>(width);
    result.height = static_cast<int>(height);
    result.indices.resize(pixel_bytes);
    for (uint32_t y = 0; y < height; ++y) {
        // Rows are stored bottom up, so with height 16 the top row is the file's row 15. A width
        // divisible by 8 means rows need no padding to four bytes.
        const size_t row = 1078 + static_cast<size_t>(width) * (height - 1 - y);
        std::copy(file.begin() + static_cast<long>(row), file.begin() + static_cast<long>(row + width),
                  result.indices.begin() + static_cast<long>(static_cast<size_t>(y) * width));
    }
    return result;
}

native_picture read_native_png(const bytes& file)
{
    native_picture result;
    std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> decoder(spng_ctx_new(0), spng_ctx_free);
    spng_set_png_buffer(decoder.get(), file.data(), file.size());
    spng_ihdr header;
    spng_plte plte;
    int error = spng_get_ihdr(decoder.get(), &header);
    if (error == 0) {
        error = spng_get_plte(decoder.get(), &plte);
    }
    if (error != 0) {
        result.fault = std::string("header: ") + spng_strerror(error);
        return result;
    }
    const std::string faults[] = {
        field_fault("colour type", header.color_type, SPNG_COLOR_TYPE_INDEXED),
        field_fault("bit depth", header.bit_depth, 8),
        field_fault("interlace", header.interlace_method, 0),
        field_fault("PLTE entries", plte.n_entries, 256),
    };
    for (const std::string& fault : faults) {
        if (!fault.empty()) {
            result.fault = fault;
            return result;
        }
    }
    // The entry count was checked to be exactly 256, so the whole table is filled.
    for (size_t n = 0; n < 256; ++n) {
        result.colors[n] = static_cast<uint32_t>(plte.entries[n].red) << 16 | plte.entries[n].green << 8 |
                           plte.entries[n].blue;
    }
    result.width = static_cast<int>(header.width);
    result.height = static_cast<int>(header.height);
    result.indices.resize(static_cast<size_t>(header.width) * header.height);
    // SPNG_FMT_PNG keeps the file's own pixel format, which at depth 8 is one index byte per
    // pixel, matching the buffer size.
    error = spng_decode_image(decoder.get(), result.indices.data(), result.indices.size(), SPNG_FMT_PNG, 0);
    if (error == 0) {
        // Reading on past the image catches damage in later chunks; a fault from here can
        // accompany an already filled picture.
        error = spng_decode_chunks(decoder.get());
    }
    if (error != 0) {
        result.fault = std::string("image data: ") + spng_strerror(error);
    }
    return result;
}
