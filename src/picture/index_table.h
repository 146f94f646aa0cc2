// Rows of 1-, 2-, 4- or 8-bit palette indices (the leftmost pixel in the
// high bits of its byte, as BMP and PNG both pack them) turned into colours
// a whole byte at a time: a table, built once a picture, gives each byte
// value its pixels' indices and colours, the same indices packed two a byte,
// and whether any index has no palette entry.
#pragma once

#include <cstdint>

constexpr int32_t INDEX_TABLE_BYTE_VALUES = 256;
constexpr int32_t INDEX_TABLE_MOST_PIXELS = 8; // pixels of one byte, at 1 bit a pixel

struct index_table {
    int32_t depth;           // bits a pixel: 1, 2, 4 or 8
    int32_t pixels_per_byte; // 8 / depth
    int32_t entries;         // palette entries: indices from here on have none
    uint16_t colors[INDEX_TABLE_BYTE_VALUES][INDEX_TABLE_MOST_PIXELS];
    uint8_t indices[INDEX_TABLE_BYTE_VALUES][INDEX_TABLE_MOST_PIXELS];
    // Depths 1, 2 and 4: the byte's pixels at 4 bits each, the left one in
    // the high nibble (1 bit: 4 bytes, 2 bits: 2, 4 bits: the byte itself).
    uint8_t packed[INDEX_TABLE_BYTE_VALUES][INDEX_TABLE_MOST_PIXELS / 2];
    uint8_t beyond[INDEX_TABLE_BYTE_VALUES]; // 1: an index of the byte has no palette entry
};

// `palette` has `entries` colours (1 to 256); indices from `entries` up are
// beyond it (their colour is 0).
void build_index_table(index_table* table, int32_t depth, const uint16_t* palette, int32_t entries);

// Decodes `width` pixels (a multiple of 8) of a packed row; -1, or the first
// x whose index has no palette entry (the rest of the row is then decoded
// all the same).
int64_t decode_index_row(const index_table& table, const unsigned char* row, uint32_t width, uint16_t* colors,
                         uint8_t* indices);

// Depths 1, 2 and 4 only: `width` pixels (a multiple of 8) of a packed row
// as indices of 4 bits, two a byte, the left pixel in the high nibble
// (width / 2 bytes); -1, or the first x whose index has no palette entry.
// A 4-bit row is its own bytes, checked only when the palette has fewer
// than 16 entries.
int64_t pack_index_row(const index_table& table, const unsigned char* row, uint32_t width, unsigned char* packed);

// The index of pixel `x` of a row of 4-bit indices, two a byte.
inline uint8_t packed_index_at(const unsigned char* packed, uint32_t x)
{
    const unsigned value = packed[x / 2];
    return static_cast<uint8_t>(x % 2 == 0 ? value >> 4 : value & 15u);
}
