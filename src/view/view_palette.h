// The colours of the rendered picture: a palette file's, a grey ramp, or the
// four shades of mono tiles; in the console's formats 256 of them, 16 for
// each palette slot.
//
// The ws palette file (tilvex-pack --mode ws): 2 bytes a palette from
// --palette-base P, the little-endian words of the palette ports 0x20 + 2P
// on; the shade file (--shade), the 4 bytes of ports 0x1C-0x1F. Both are
// read into the ports' image: 16 words, palette 0 first, then the shade
// table. Entry e of a palette
// is bits 4e to 4e+2 of its word, an index 0-7 into the shade table. Then the
// shade table's 4 bytes (ports 0x1C-0x1F): shade 2k in the low nibble of byte
// k, shade 2k+1 in its high nibble, each an LCD level 0-15, 0 the brightest.
// Level L shows as the grey (15 - L) x 17. Palettes 4-7 and 12-15 show entry
// 0 as transparent: level 0, white. Example: palette 1's word stored as
// 30 21 (0x2130) gives its entries 0-3 the shades 0, 3, 1, 2; with the shade
// table 50 A7 .. .., shades 0-3 are levels 0, 5, 7, 10, so the entries show
// as the greys 255, 85, 170, 136.
#pragma once

#include "encode/native_tiles.h"
#include "encode/palette_decode.h"

#include <cstdint>

// The ports' image the ws colours are read from: 16 palette port words,
// then the 4 bytes of the shade table.
constexpr int32_t WS_PORT_IMAGE_BYTES = 36;
constexpr int32_t WS_SHADE_FILE_BYTES = 4;
// Without --shade: libws's default table (WS_DISPLAY_SHADE_LUT_DEFAULT in
// ws/display.h), the levels 0, 2, 4, 6, 9, 11, 13, 15.
constexpr unsigned char WS_DEFAULT_SHADES[WS_SHADE_FILE_BYTES] = {0x20, 0x64, 0xB9, 0xFD};
constexpr int32_t NATIVE_COLORS = 256;

// The colours of a 32-byte palette file.
void palette_from_file(const unsigned char* palette_bytes, rgb_color* colors);

// Index n shown as the grey n x 17: black to white.
void grey_ramp_palette(rgb_color* colors);

// Mono values from lightest (0) to darkest (3); index n shows value n AND 3,
// as the converter reads a pixel's value.
void mono_shade_palette(rgb_color* colors);

// The 256 colours of a picture in the console's formats: colour i of palette
// slot s (the console's palette s + palette_base) at 16 s + i. Colour modes:
// the words of the `palette_count` palettes of the file, black past them;
// without a file (null) every slot the grey ramp. ws: the shades of the ports
// in the 36-byte file; without it entries 0-3 the four mono shades. Entries a
// tile of the mode cannot reach are black.
void native_palette(tile_mode mode, const unsigned char* palette_bytes, int32_t palette_count, int32_t palette_base,
                    rgb_color* colors);
