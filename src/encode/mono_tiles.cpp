// Mono tiles, two pixel rows at a time as one 64-bit word: shifts, masks and
// one multiplication per plane, no lookups and no branches. A single row is
// the same conversion with nothing in the upper half.
#include "encode/mono_tiles.h"

#include <cstddef>
#include <cstring>

namespace {

constexpr uint64_t EVERY_BYTE_BIT0 = 0x0101010101010101u;
constexpr uint64_t EVERY_BYTE_BIT1 = 0x0202020202020202u;

// Gathers the 2-bit groups held in bytes 0-3 of each 32-bit half into one
// byte, byte 0's group highest: byte j's group moves up by 30 - 10 j, to bits
// 30 - 2 j of its half. The other products land on even bit pairs of their
// own, so nothing carries into bits 24-31 or 56-63.
constexpr uint64_t GATHER_GROUPS = (uint64_t{1} << 30) | (uint64_t{1} << 20) | (uint64_t{1} << 10) | 1u;
constexpr uint64_t GATHERED_BYTES = 0xFF000000FF000000u;

// Two pixel rows, as 8 band bytes read little-endian (the first row in the
// low half), to their 4 mono bytes: plane 0 and plane 1 of the first row,
// then of the second, as a little-endian 32-bit value.
inline uint32_t encode_row_pair(uint64_t rows)
{
    // Each byte's two pixels: bit 0 of both (left one above) and bit 1 of both.
    const uint64_t plane0 = ((rows >> 3) & EVERY_BYTE_BIT1) | (rows & EVERY_BYTE_BIT0);
    const uint64_t plane1 = ((rows >> 4) & EVERY_BYTE_BIT1) | ((rows >> 1) & EVERY_BYTE_BIT0);
    const uint64_t both = ((plane0 * GATHER_GROUPS) & GATHERED_BYTES) >> 24 |
                          ((plane1 * GATHER_GROUPS) & GATHERED_BYTES) >> 16;
    return static_cast<uint32_t>(both | both >> 16);
}

// Folded to a constant by the compiler: lets the loads and stores below be
// single moves on a little-endian machine and stay right on any other.
inline bool host_is_little_endian()
{
    const uint16_t one = 1;
    unsigned char first;
    std::memcpy(&first, &one, 1);
    return first == 1;
}

inline uint64_t load_le32(const unsigned char* bytes)
{
    if (host_is_little_endian()) {
        uint32_t value;
        std::memcpy(&value, bytes, 4);
        return value;
    }
    return uint64_t{bytes[0]} | uint64_t{bytes[1]} << 8 | uint64_t{bytes[2]} << 16 | uint64_t{bytes[3]} << 24;
}

inline void store_le32(unsigned char* bytes, uint32_t value)
{
    if (host_is_little_endian()) {
        std::memcpy(bytes, &value, 4);
        return;
    }
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
    }
}

// Bit 0 of each nibble of two pixel rows: set where the pixel's index is
// above 3 (bit 2 or bit 3 set), which the mono form drops.
inline uint64_t high_index_bits(uint64_t rows)
{
    constexpr uint64_t NIBBLE_BIT0 = 0x1111111111111111u;
    return ((rows | rows >> 1) >> 2) & NIBBLE_BIT0;
}

// The mono tile of 8 rows of 4 band bytes, row r at top_row + r * step. Gives
// its pixels whose index is above 3, counted in byte lanes (8 at most each).
inline uint64_t encode_mono_tile(const unsigned char* top_row, ptrdiff_t step, unsigned char* tile)
{
    constexpr uint64_t LOW_NIBBLES = 0x0F0F0F0F0F0F0F0Fu;
    uint64_t lanes = 0;
    for (int pair = 0; pair < TILE_SIDE / 2; ++pair) {
        const unsigned char* upper = top_row + step * (2 * pair);
        const uint64_t rows = load_le32(upper) | load_le32(upper + step) << 32;
        store_le32(tile + 4 * pair, encode_row_pair(rows));
        const uint64_t high = high_index_bits(rows);
        lanes += (high & LOW_NIBBLES) + ((high >> 4) & LOW_NIBBLES);
    }
    return lanes;
}

} // namespace

void encode_mono_row(const unsigned char* row, unsigned char* planes)
{
    const uint32_t both = encode_row_pair(load_le32(row));
    planes[0] = static_cast<unsigned char>(both & 0xFF);
    planes[1] = static_cast<unsigned char>(both >> 8 & 0xFF);
}

// A plain loop with no branch inside, which compilers turn into vector code.
int64_t encode_mono_band(const pixel_band* band, unsigned char* tiles)
{
    constexpr uint64_t EVERY_BYTE = 0x0101010101010101u;
    const unsigned char* top_row = band->top_row;
    const ptrdiff_t stride = band->stride;
    int64_t high_index_pixels = 0;
    for (int32_t x = 0; x < band->row_bytes; x += TILE_ROW_BYTES) {
        const uint64_t lanes = encode_mono_tile(top_row + x, stride,
                                                tiles + static_cast<ptrdiff_t>(x) * (MONO_TILE_BYTES / TILE_ROW_BYTES));
        high_index_pixels += static_cast<int64_t>((lanes * EVERY_BYTE) >> 56); // 64 at most
    }
    return high_index_pixels;
}
