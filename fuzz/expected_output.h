// What a completed conversion must have written, worked out from the input's
// bytes alone, without the converter's code: the fuzz harness's oracle.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

using byte_vector = std::vector<uint8_t>;

// The header facts as the README states the input format.
struct header_view {
    uint32_t length;           // the file's length in bytes
    uint32_t width_field;      // offset 18, 32 bits
    uint32_t height_field;     // offset 22, 32 bits
    uint16_t depth_field;      // offset 28, 16 bits
    uint32_t compression;      // offset 30
    uint32_t info_header_size; // offset 14
    uint32_t width;            // pixels, once accepted
    uint32_t height;
};

// Fields beyond the end of the file read as 0.
header_view view_header(const uint8_t* file, size_t length);

// True when the header meets every documented input condition: a run that
// accepted anything else said "done..." for an input it should refuse.
bool header_is_acceptable(const header_view& header);

// The colour tile (32 bytes) at tile column tx, tile row ty: pixel rows are
// the file's last width / 2 x height bytes, the top row last.
void expected_color_tile(const uint8_t* file, const header_view& header, uint32_t tx, uint32_t ty, uint8_t* tile);

byte_vector expected_color_graphics(const uint8_t* file, const header_view& header);
byte_vector expected_mono_graphics(const uint8_t* file, const header_view& header);
byte_vector expected_palette(const uint8_t* file, const header_view& header);

// The tile a map entry shows: `stored` (32 bytes) mirrored as bits 14 and 15
// of `entry` say.
void apply_map_flips(const uint8_t* stored, uint16_t entry, uint8_t* shown);
