// The search itself, the same for every scan: included by the scan files
// alone, each with its own instruction set, so everything here has internal
// linkage and no code compiled for one processor can stand in for another's.
//
// `Scan` provides:
//   images                   the candidate's four images, in search order
//   build_images(tile, &im)  from the candidate's 32 bytes
//   probes                   the mirror keys of the candidate's row `row`
//                            and of the row opposite it (7 - row), ready
//                            to compare: a stored tile whose row `row` has
//                            neither key matches no image
//   probe_row(&im, row)
//   next_hit(keys, from, end, &probes)
//                            the first slot from `from`, below `end`, whose
//                            entry in `keys` equals one of the probes, or end
//   first_equal_image(tile, &im)
//                            the first image, 0 to 3, equal to the stored
//                            tile in all 32 bytes, or -1
#pragma once

#include "tilemap/tile_store.h"

namespace {

// The map flags of each image, in search order: unchanged, left-right,
// top-bottom, both ways.
constexpr int32_t SEARCH_IMAGE_FLAGS[4] = {0, MAP_HFLIP, MAP_VFLIP, MAP_HFLIP | MAP_VFLIP};

// Full comparisons that may fail before the probe moves on: few enough that
// a poor probe costs little, enough that a chance agreement does not move it.
constexpr int32_t PROBE_MISSES = 8;

// A slot that passes the probe is compared in full, with each image in search
// order, so the result is that of comparing every tile with every image in
// slot order. When full comparisons keep failing (tiles that share their top
// rows, say) the probe moves from the top row to the bottom row, then to the
// rows above it, and a scan over such tiles costs about what one over
// unrelated tiles does.
template <class Scan>
int32_t search_tile_store(const tile_store* store, int32_t candidate_slot)
{
    if (candidate_slot <= 0) {
        return TILE_NO_MATCH;
    }
    typename Scan::images images;
    Scan::build_images(store->slots[candidate_slot].bytes, &images);
    int probe = 0;
    typename Scan::probes probes = Scan::probe_row(&images, probe);
    int32_t misses = 0;
    for (int32_t slot = 0;; ++slot) {
        slot = Scan::next_hit(store->row_keys[probe], slot, candidate_slot, &probes);
        if (slot == candidate_slot) {
            return TILE_NO_MATCH;
        }
        const int image = Scan::first_equal_image(store->slots[slot].bytes, &images);
        if (image >= 0) {
            return slot | SEARCH_IMAGE_FLAGS[image];
        }
        if (++misses == PROBE_MISSES) {
            misses = 0;
            probe = (probe + TILE_SIDE - 1) % TILE_SIDE;
            probes = Scan::probe_row(&images, probe);
        }
    }
}

} // namespace
