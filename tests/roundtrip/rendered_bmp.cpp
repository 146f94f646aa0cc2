/*
 * Checks a rendered 4-bit BMP held in memory and unpacks it to one colour index per pixel, top row
 * first. The size is checked before the header fields, and those before the palette and pixels;
 * the first mismatch ends the read with its text in `fault` and the picture unfilled, so callers
 * look at `fault` first. Separately, two environment variables are turned into the list of seeds
 * for the round trips.
 */
#include "roundtrip/rendered_bmp.h"

#include <cstdlib>

namespace {

// Little-endian. The top byte is widened before its shift, as a byte of 128 or more shifted by 24
// would not fit an int. The caller makes sure that four bytes exist at `offset`.
uint32_t get_u32(const bytes& file, size_t offset)
{
    return static_cast<uint32_t>(file[offset] | file[offset + 1] << 8 | file[offset + 2] << 16) |
           static_cast<uint32_t>(file[offset + 3]) << 24;
}

std::string check_field(const char* name, uint64_t found, uint64_t wanted)
{
    if (found == wanted) {
        return "";
    }
    return std::string(name) + " is " + std::to_string(found) + ", not " + std::to_string(wanted);
}

uint32_t environment_number(const char* name, uint32_t fallback)
{
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? static_cast<uint32_t>(std::strtoul(text, nullptr, 10)) : fallback;
}

} // namespace

rendered_bmp read_rendered_bmp(const bytes& file)
{
    rendered_bmp result;
    // 118 is 14 bytes of file header, 40 of information header and 16 palette entries of 4 bytes.
    // The fixed-offset reads below rely on this check.
    if (file.size() < 118) {
        result.fault = "shorter than the headers: " + std::to_string(file.size()) + " bytes";
        return result;
    }
    uint32_t width = get_u32(file, 18);
    uint32_t height = get_u32(file, 22);
    // Two pixels share a byte. A width divisible by 8 gives rows of whole 4-byte units, so no row
    // padding is counted.
    uint64_t pixel_bytes = static_cast<uint64_t>(width / 2) * height;
    const std::string faults[] = {
        check_field("signature", get_u16(file, 0), 'B' | 'M' << 8),
        check_field("file size field", get_u32(file, 2), file.size()),
        check_field("file size", file.size(), 118 + pixel_bytes),
        check_field("reserved fields", get_u32(file, 6), 0),
        check_field("pixel offset", get_u32(file, 10), 118),
        check_field("information header size", get_u32(file, 14), 40),
        check_field("width modulo 8", width % 8, 0),
        check_field("height sign bit", height >> 31, 0),
        check_field("planes", get_u16(file, 26), 1),
        check_field("bits per pixel", get_u16(file, 28), 4),
        check_field("compression", get_u32(file, 30), 0),
        check_field("image size", get_u32(file, 34), pixel_bytes),
        check_field("colours used", get_u32(file, 46), 16),
    };
    for (const std::string& fault : faults) {
        if (!fault.empty()) {
            result.fault = fault;
            return result;
        }
    }
    for (size_t n = 0; n < 16; ++n) {
        size_t at = 54 + 4 * n;
        if (file[at + 3] != 0) {
            result.fault = "palette entry " + std::to_string(n) + " has a reserved byte";
            return result;
        }
        result.colors[n] = static_cast<uint32_t>(file[at + 2]) << 16 | file[at + 1] << 8 | file[at];
    }
    result.image = blank_picture(static_cast<int>(width), static_cast<int>(height));
    size_t row_bytes = width / 2;
    for (uint32_t y = 0; y < height; ++y) {
        // The last stored row is the top one: with height 8, y = 0 reads stored row 7.
        size_t row = 118 + row_bytes * (height - 1 - y);
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t byte = file[row + x / 2];
            // The high nibble is the left pixel of each pair.
            result.image.set(static_cast<int>(x), static_cast<int>(y), x % 2 == 0 ? byte >> 4 : byte & 15);
        }
    }
    return result;
}

std::vector<uint32_t> roundtrip_seeds(int default_count)
{
    uint32_t count = environment_number("TILVEX_ROUNDTRIP_SEEDS", static_cast<uint32_t>(default_count));
    uint32_t first = environment_number("TILVEX_ROUNDTRIP_FIRST_SEED", 1);
    std::vector<uint32_t> seeds;
    for (uint32_t i = 0; i < count; ++i) {
        seeds.push_back(first + i);
    }
    return seeds;
}
