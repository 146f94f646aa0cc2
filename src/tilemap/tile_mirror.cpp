// Tile mirroring on the packed colour form.
#include "tilemap/tile_mirror.h"

#include <cstring>

namespace {

unsigned char swap_nibbles(unsigned char byte)
{
    // The shift is done in int, and the cast drops what passes bit 7: 0x12 gives 0x121, then 0x21.
    return static_cast<unsigned char>(byte << 4 | byte >> 4);
}

} // namespace

// The two buffers must not overlap: byte 0 is written before it is read for byte 3.
void mirror_left_right(const unsigned char* tile, unsigned char* mirrored)
{
    for (int r = 0; r < 8; ++r) {
        for (int b = 0; b < 4; ++b) {
            mirrored[4 * r + b] = swap_nibbles(tile[4 * r + 3 - b]);
        }
    }
}

void mirror_top_bottom(const unsigned char* tile, unsigned char* mirrored)
{
    for (int r = 0; r < 8; ++r) {
        std::memcpy(mirrored + 4 * r, tile + 4 * (7 - r), 4);
    }
}
