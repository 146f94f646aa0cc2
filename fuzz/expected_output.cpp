// The oracle works pixel by pixel, the slow and obvious way, so that it shares
// no shortcut with the converter's byte-row code.
#include "expected_output.h"

namespace {

// Reads past length give 0 instead of touching memory, so view_header can run on a file of any
// length, even an empty one. expected_palette passes a smaller length to hide the pixel rows.
uint32_t byte_at(const uint8_t* file, size_t length, size_t offset)
{
    return offset < length ? file[offset] : 0u;
}

// Little-endian, with each byte checked on its own: a field cut by the end of the file keeps the
// bytes that are there. In a 20-byte file, offset 18 yields just the low 16 bits.
uint32_t u32_at(const uint8_t* file, size_t length, size_t offset)
{
    return byte_at(file, length, offset) | byte_at(file, length, offset + 1) << 8 |
           byte_at(file, length, offset + 2) << 16 | byte_at(file, length, offset + 3) << 24;
}

// The colour index of pixel (x, y), y counted from the top of the image.
uint8_t pixel(const uint8_t* file, const header_view& header, uint32_t x, uint32_t y)
{
    // A width that is a multiple of 8 makes row_bytes a multiple of 4, so the rows need no
    // padding.
    uint64_t row_bytes = header.width / 2;
    // Counted back from the end of the file, with no bounds check, so the header must have passed
    // header_is_acceptable. At 16 x 8, row 0 starts 8 bytes before the end and row 7 starts 64
    // before it.
    uint64_t offset = header.length - row_bytes * (y + 1) + x / 2;
    uint8_t packed = file[offset];
    return static_cast<uint8_t>(x % 2 == 0 ? packed >> 4 : packed & 15);
}

} // namespace

header_view view_header(const uint8_t* file, size_t length)
{
    header_view header{};
    header.length = static_cast<uint32_t>(length);
    header.info_header_size = u32_at(file, length, 14);
    header.width_field = u32_at(file, length, 18);
    header.height_field = u32_at(file, length, 22);
    header.depth_field = static_cast<uint16_t>(byte_at(file, length, 28) | byte_at(file, length, 29) << 8);
    header.compression = u32_at(file, length, 30);
    // The low 16 bits equal the whole field once header_is_acceptable has refused larger values.
    header.width = header.width_field & 0xFFFFu;
    header.height = header.height_field & 0xFFFFu;
    return header;
}

bool header_is_acceptable(const header_view& header)
{
    if (header.length < 29 || (header.depth_field & 0xFF) != 4) {
        return false;
    }
    if (header.width_field > 0xFFFFu || header.height_field > 0xFFFFu) {
        return false; // negative, or 65,536 or more
    }
    // A width or height of 0 passes, and then both graphics functions return an empty vector.
    if (header.width % 8 != 0 || header.height % 8 != 0 || header.compression != 0) {
        return false;
    }
    if (header.info_header_size < 40) {
        return false;
    }
    // 64-bit sums, because an info_header_size near 4 GiB would wrap in 32 bits and let a short
    // file pass.
    uint64_t pixel_bytes = static_cast<uint64_t>(header.width / 2) * header.height;
    // The colour table is left out of the minimum: an 8 x 8 image needs 14 + 40 + 32 = 86 bytes.
    return header.length >= 14 + static_cast<uint64_t>(header.info_header_size) + pixel_bytes;
}

void expected_color_tile(const uint8_t* file, const header_view& header, uint32_t tx, uint32_t ty, uint8_t* tile)
{
    for (uint32_t y = 0; y < 8; ++y) {
        for (uint32_t x = 0; x < 8; x += 2) {
            uint8_t left = pixel(file, header, tx * 8 + x, ty * 8 + y);
            uint8_t right = pixel(file, header, tx * 8 + x + 1, ty * 8 + y);
            tile[y * 4 + x / 2] = static_cast<uint8_t>(left << 4 | right);
        }
    }
}

byte_vector expected_color_graphics(const uint8_t* file, const header_view& header)
{
    byte_vector graphics;
    uint8_t tile[32];
    for (uint32_t ty = 0; ty < header.height / 8; ++ty) {
        for (uint32_t tx = 0; tx < header.width / 8; ++tx) {
            expected_color_tile(file, header, tx, ty, tile);
            graphics.insert(graphics.end(), tile, tile + 32);
        }
    }
    return graphics;
}

byte_vector expected_mono_graphics(const uint8_t* file, const header_view& header)
{
    byte_vector graphics;
    for (uint32_t ty = 0; ty < header.height / 8; ++ty) {
        for (uint32_t tx = 0; tx < header.width / 8; ++tx) {
            for (uint32_t y = 0; y < 8; ++y) {
                uint8_t plane0 = 0;
                uint8_t plane1 = 0;
                for (uint32_t x = 0; x < 8; ++x) {
                    // Only the low two bits of the index survive: colour 6 becomes 2, which sets
                    // plane 1 and leaves plane 0 clear.
                    uint8_t value = pixel(file, header, tx * 8 + x, ty * 8 + y) & 3;
                    plane0 = static_cast<uint8_t>(plane0 | (value & 1) << (7 - x));
                    plane1 = static_cast<uint8_t>(plane1 | (value >> 1) << (7 - x));
                }
                graphics.push_back(plane0);
                graphics.push_back(plane1);
            }
        }
    }
    return graphics;
}

byte_vector expected_palette(const uint8_t* file, const header_view& header)
{
    byte_vector words;
    size_t start = 14 + static_cast<size_t>(header.info_header_size);
    // Palette bytes end where the pixel rows begin (a short colour table).
    size_t palette_end = header.length - static_cast<size_t>(header.width / 2) * header.height;
    for (size_t n = 0; n < 16; ++n) {
        uint32_t blue = byte_at(file, palette_end, start + 4 * n);
        uint32_t green = byte_at(file, palette_end, start + 4 * n + 1);
        uint32_t red = byte_at(file, palette_end, start + 4 * n + 2);
        // The top four bits of each channel are kept: red 0xFF, green 0x80, blue 0x10 make 0x0F81,
        // written as 81 0F.
        uint32_t word = (red >> 4) << 8 | (green >> 4) << 4 | blue >> 4;
        words.push_back(static_cast<uint8_t>(word));
        words.push_back(static_cast<uint8_t>(word >> 8));
    }
    return words;
}

// Each shown pixel is fetched from its mirrored place in stored, so the two buffers must not
// overlap.
void apply_map_flips(const uint8_t* stored, uint16_t entry, uint8_t* shown)
{
    bool left_right = (entry & 0x4000) != 0;
    bool top_bottom = (entry & 0x8000) != 0;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            int from_x = left_right ? 7 - x : x;
            int from_y = top_bottom ? 7 - y : y;
            uint8_t packed = stored[from_y * 4 + from_x / 2];
            uint8_t index = static_cast<uint8_t>(from_x % 2 == 0 ? packed >> 4 : packed & 15);
            uint8_t& target = shown[y * 4 + x / 2];
            // Replaces one nibble and keeps its neighbour. Both nibbles of each byte get written,
            // so nothing shown held before survives.
            target = static_cast<uint8_t>(x % 2 == 0 ? (target & 0x0F) | index << 4 : (target & 0xF0) | index);
        }
    }
}
