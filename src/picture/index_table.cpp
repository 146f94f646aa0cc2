// One fixed-size copy a byte: the compiler turns each into a plain load and
// store, so a 4-bit row costs about one table look-up for every two pixels.
#include "picture/index_table.h"

#include <cstring>

namespace {

// PIXELS must equal the table's pixels_per_byte: 2 at 4 bits, 4 at 2 bits, 8 at 1 bit. An index
// without a palette entry does not stop the loop; it only leaves its mark in the returned flags,
// so the whole row is written.
template <int PIXELS>
unsigned decode_bytes(const index_table& table, const unsigned char* row, uint32_t bytes, uint16_t* colors,
                      uint8_t* indices)
{
    unsigned beyond = 0;
    for (uint32_t i = 0; i < bytes; ++i) {
        const unsigned value = row[i];
        // Byte i's pixels start at i * PIXELS: with 4 pixels a byte, byte 3 fills colors[12] to
        // colors[15]. The table's columns past PIXELS are left out.
        std::memcpy(colors + static_cast<size_t>(i) * PIXELS, table.colors[value], PIXELS * sizeof(uint16_t));
        std::memcpy(indices + static_cast<size_t>(i) * PIXELS, table.indices[value], PIXELS);
        beyond |= table.beyond[value];
    }
    return beyond;
}

} // namespace

// `depth` must be 1, 2, 4 or 8, since it divides 8, and `palette` must hold `entries` readable
// colours.
void build_index_table(index_table* table, int32_t depth, const uint16_t* palette, int32_t entries)
{
    table->depth = depth;
    table->entries = entries;
    table->pixels_per_byte = 8 / depth;
    const unsigned mask = (1u << depth) - 1;
    for (int32_t value = 0; value < INDEX_TABLE_BYTE_VALUES; ++value) {
        table->beyond[value] = 0;
        for (int32_t p = 0; p < INDEX_TABLE_MOST_PIXELS; ++p) {
            uint8_t index = 0;
            // Columns past the byte's last pixel keep index 0 and never touch the beyond flag; the
            // shift below would be negative for them.
            if (p < table->pixels_per_byte) {
                // The leftmost pixel sits in the high bits. At 2 bits, byte 0xB4 (10 11 01 00) is
                // shifted by 6, 4, 2 and 0 and gives 2, 3, 1, 0.
                index = static_cast<uint8_t>((static_cast<unsigned>(value) >> (8 - depth * (p + 1))) & mask);
                table->beyond[value] |= index >= entries ? 1 : 0;
            }
            table->indices[value][p] = index;
            table->colors[value][p] = index < entries ? palette[index] : 0;
        }
        for (int32_t p = 0; p < INDEX_TABLE_MOST_PIXELS / 2; ++p) {
            // At 1 bit, byte 0xB4 has the pixels 1,0,1,1,0,1,0,0 and packs to 10 11 01 00 in hex.
            table->packed[value][p] =
                static_cast<uint8_t>(table->indices[value][2 * p] << 4 | table->indices[value][2 * p + 1]);
        }
    }
}

int64_t pack_index_row(const index_table& table, const unsigned char* row, uint32_t width, unsigned char* packed)
{
    const uint32_t bytes = width / static_cast<uint32_t>(table.pixels_per_byte);
    unsigned beyond = 0;
    switch (table.depth) {
    case 4:
        std::memcpy(packed, row, bytes);
        // With 16 entries no 4-bit index can be beyond the palette, so the check is skipped.
        if (table.entries < 16) {
            for (uint32_t i = 0; i < bytes; ++i) {
                beyond |= table.beyond[row[i]];
            }
        }
        break;
    case 2:
        for (uint32_t i = 0; i < bytes; ++i) {
            std::memcpy(packed + static_cast<size_t>(i) * 2, table.packed[row[i]], 2);
            beyond |= table.beyond[row[i]];
        }
        break;
    default:
        for (uint32_t i = 0; i < bytes; ++i) {
            std::memcpy(packed + static_cast<size_t>(i) * 4, table.packed[row[i]], 4);
            beyond |= table.beyond[row[i]];
        }
        break;
    }
    if (beyond == 0) {
        return -1;
    }
    uint32_t x = 0;
    // The loop needs no bound on x: a flag was raised, and the row is made of whole bytes, so one
    // of its pixels must stop it.
    while (packed_index_at(packed, x) < table.entries) {
        ++x;
    }
    return x;
}

int64_t decode_index_row(const index_table& table, const unsigned char* row, uint32_t width, uint16_t* colors,
                         uint8_t* indices)
{
    const uint32_t bytes = width / static_cast<uint32_t>(table.pixels_per_byte);
    unsigned beyond;
    switch (table.depth) {
    case 8:
        // A byte is one pixel: its colour straight from the palette column.
        beyond = 0;
        for (uint32_t x = 0; x < bytes; ++x) {
            const unsigned value = row[x];
            colors[x] = table.colors[value][0];
            indices[x] = static_cast<uint8_t>(value);
            beyond |= table.beyond[value];
        }
        break;
    case 4:
        beyond = decode_bytes<2>(table, row, bytes, colors, indices);
        break;
    case 2:
        beyond = decode_bytes<4>(table, row, bytes, colors, indices);
        break;
    default:
        beyond = decode_bytes<8>(table, row, bytes, colors, indices);
        break;
    }
    if (beyond == 0) {
        return -1;
    }
    uint32_t x = 0;
    // Reached only with a flag raised, so an index at or past `entries` is in the row and ends the
    // search.
    while (indices[x] < table.entries) {
        ++x;
    }
    return x;
}
