// The bytes of each output, and the sink they go through: stored as they are
// for the binary files, or written as C or assembler text, so that every
// format carries the same bytes.
#include "pack/pack_bytes.h"

#include <cstring>

// Must equal what emit_graphics writes: one native tile for each stored tile, multiplied in 64
// bits.
int64_t graphics_size(const pack_options* options, const pack_memory* memory)
{
    return static_cast<int64_t>(memory->stored.count) * native_tile_bytes(options->mode);
}

int64_t palette_size(const pack_options* options, const pack_memory* memory)
{
    const pack_palettes* palettes = &memory->palettes;
    if (palettes->mono) {
        if (palettes->count == 0) {
            return 0;
        }
        // Counts the gaps between palettes too, as emit_palettes writes them: base 2 with palettes
        // 2 and 5 covers ports 2 to 5, so 2 * (5 - 2 + 1) = 8 bytes. The last palette must have
        // the highest number.
        return 2 * static_cast<int64_t>(palettes->number[palettes->count - 1] - options->palette_base + 1);
    }
    // Sixteen entries of two bytes for each palette, with no gaps, whatever the palettes' numbers
    // are.
    return static_cast<int64_t>(palettes->count) * 32;
}

int64_t shade_size()
{
    // Two entries share a byte, as emit_shades packs them.
    return PACK_SHADE_ENTRIES / 2;
}

int64_t map_size(const pack_picture* picture)
{
    return static_cast<int64_t>(picture->tiles_wide) * picture->tiles_high * 2;
}

void emit_graphics(const pack_options* options, const pack_memory* memory, byte_sink* sink)
{
    const int32_t bytes = native_tile_bytes(options->mode);
    for (int32_t n = 0; n < memory->stored.count; ++n) {
        // Sized for the largest tile of any mode; only the first `bytes` of it go to the sink.
        unsigned char native[NATIVE_TILE_MOST_BYTES];
        encode_native_tile(options->mode, memory->stored.store.slots[n].bytes, native);
        sink_bytes(sink, native, bytes);
    }
}

void emit_palettes(const pack_options* options, const pack_memory* memory, byte_sink* sink)
{
    const pack_palettes* palettes = &memory->palettes;
    if (palettes->mono) {
        // Every port from the palette base to the last palette used, 0x0000
        // for one the pack does not use.
        if (palettes->count == 0) {
            return;
        }
        uint16_t ports[PACK_PALETTES] = {};
        for (int32_t p = 0; p < palettes->count; ++p) {
            uint16_t word = 0;
            for (int32_t e = 0; e < 4; ++e) {
                // Entry 0 lands in the lowest four bits: entries 1, 2, 3, 4 give 0x4321. The mask
                // keeps an entry from reaching into its neighbour.
                word = static_cast<uint16_t>(word | (palettes->entries[p][e] & 7) << (4 * e));
            }
            ports[palettes->number[p]] = word;
        }
        for (int32_t port = options->palette_base; port <= palettes->number[palettes->count - 1]; ++port) {
            // Low byte first, whatever the host's byte order: 0x4321 goes out as 21 43.
            const unsigned char bytes[2] = {static_cast<unsigned char>(ports[port] & 0xFF),
                                            static_cast<unsigned char>(ports[port] >> 8)};
            sink_bytes(sink, bytes, 2);
        }
        return;
    }
    for (int32_t p = 0; p < palettes->count; ++p) {
        unsigned char bytes[32];
        for (int32_t e = 0; e < 16; ++e) {
            bytes[2 * e] = static_cast<unsigned char>(palettes->entries[p][e] & 0xFF);
            bytes[2 * e + 1] = static_cast<unsigned char>(palettes->entries[p][e] >> 8);
        }
        sink_bytes(sink, bytes, 32);
    }
}

void emit_shades(const pack_memory* memory, byte_sink* sink)
{
    const uint8_t* levels = memory->palettes.shade_levels;
    unsigned char bytes[PACK_SHADE_ENTRIES / 2];
    for (int32_t b = 0; b < PACK_SHADE_ENTRIES / 2; ++b) {
        // The even entry takes the low half: levels 3 and 10 give 0xA3. A level above 15 would
        // spill out of its half.
        bytes[b] = static_cast<unsigned char>(levels[2 * b] | levels[2 * b + 1] << 4);
    }
    sink_bytes(sink, bytes, PACK_SHADE_ENTRIES / 2);
}

void emit_map(const pack_options* options, const pack_picture* picture, byte_sink* sink)
{
    // Without a split the whole picture is one piece, and the loops below write it as plain rows.
    const int32_t piece_width = options->split_width > 0 ? options->split_width : picture->tiles_wide;
    const int32_t piece_height = options->split_height > 0 ? options->split_height : picture->tiles_high;
    // Both buffers hold one row of one piece, so a piece may be at most PACK_ROW_POSITIONS tiles
    // wide.
    unsigned char row_bytes[2 * PACK_ROW_POSITIONS];
    uint16_t row[PACK_ROW_POSITIONS];
    // Pieces go out left to right, then top to bottom, each complete before the next starts. Those
    // at the right and bottom edges are cut to the picture: 5 tiles split by 2 give widths 2, 2
    // and 1.
    for (int32_t top = 0; top < picture->tiles_high; top += piece_height) {
        const int32_t bottom = top + piece_height < picture->tiles_high ? top + piece_height : picture->tiles_high;
        for (int32_t left = 0; left < picture->tiles_wide; left += piece_width) {
            const int32_t right = left + piece_width < picture->tiles_wide ? left + piece_width : picture->tiles_wide;
            for (int32_t row_index = top; row_index < bottom; ++row_index) {
                // A read that fails leaves its error in the scratch file,
                // which the caller checks before anything is put in place.
                const int64_t first =
                    picture->first_position + static_cast<int64_t>(row_index) * picture->tiles_wide + left;
                // Positions count map words, hence the doubling to bytes: first position 10, 5
                // tiles wide, row 2, left 3 gives word 23, byte 46. After a failed read the row
                // goes out as zeros, so the output keeps the length map_size gives.
                if (!scratch_read_at(picture->maps, first * 2, row, static_cast<int64_t>(right - left) * 2)) {
                    std::memset(row, 0, sizeof row);
                }
                for (int32_t column = left; column < right; ++column) {
                    row_bytes[2 * (column - left)] = static_cast<unsigned char>(row[column - left] & 0xFF);
                    row_bytes[2 * (column - left) + 1] = static_cast<unsigned char>(row[column - left] >> 8);
                }
                sink_bytes(sink, row_bytes, 2 * (right - left));
            }
        }
    }
}
