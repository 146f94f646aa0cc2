// The portable scan: plain C++, on any processor and compiler.
#include "tilemap/tile_mirror.h"
#include "tilemap/tile_scans.h"
#include "tilemap/tile_search.h"

#include <cstring>

namespace {

// The lowest set bit of a 4-bit set, or -1 for none.
constexpr int8_t FIRST_OF_FOUR[16] = {-1, 0, 1, 0, 2, 0, 1, 0, 3, 0, 1, 0, 2, 0, 1, 0};

struct portable_scan {
    // Each image's 8 rows in memory order: as bytes, the mirrored tile.
    struct images {
        uint32_t row[4][TILE_SIDE];
    };
    struct probes {
        uint32_t key[2];
    };
    static constexpr int32_t span = 8;

    static void build_images(const unsigned char* tile, images* im)
    {
        std::memcpy(im->row[0], tile, COLOR_TILE_BYTES);
        for (int r = 0; r < TILE_SIDE; ++r) {
            im->row[1][r] = mirror_row_left_right(im->row[0][r]);
        }
        for (int r = 0; r < TILE_SIDE; ++r) {
            im->row[2][r] = im->row[0][TILE_SIDE - 1 - r];
            im->row[3][r] = im->row[1][TILE_SIDE - 1 - r];
        }
    }

    static probes probe_row(const images* im, int row)
    {
        return probes{{row_mirror_key(im->row[0][row]), row_mirror_key(im->row[0][TILE_SIDE - 1 - row])}};
    }

    // A plain loop with no branch inside, short enough that a search which
    // ends early pays little for the slots after its match.
    static uint64_t turn_lanes(const uint32_t* keys, const probes* p)
    {
        uint64_t lanes = 0;
        for (int slot = 0; slot < span; ++slot) {
            lanes |= uint64_t{keys[slot] == p->key[0] || keys[slot] == p->key[1]} << slot;
        }
        return lanes;
    }

    // All four comparisons at once, with no branch to mispredict on which
    // image it is.
    static int first_equal_image(const unsigned char* tile, const images* im)
    {
        uint64_t stored[4];
        std::memcpy(stored, tile, COLOR_TILE_BYTES);
        unsigned equal = 0;
        for (int k = 0; k < 4; ++k) {
            uint64_t image[4];
            std::memcpy(image, im->row[k], COLOR_TILE_BYTES);
            const uint64_t differing = (stored[0] ^ image[0]) | (stored[1] ^ image[1]) | (stored[2] ^ image[2]) |
                                       (stored[3] ^ image[3]);
            equal |= static_cast<unsigned>(differing == 0) << k;
        }
        return FIRST_OF_FOUR[equal];
    }
};

} // namespace

int32_t search_portable(const tile_store* store, int32_t candidate_slot)
{
    return search_tile_store<portable_scan>(store, candidate_slot);
}
