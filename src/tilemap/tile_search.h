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
//   span                     slots a turn of the scan: a power of 2, at most
//                            TILE_SCAN_SPAN
//   turn_lanes(keys, &probes)
//                            a bit for each of the `span` slots from `keys`
//                            on, in slot order (bit 0 the first): set where
//                            the slot's key equals one of the probes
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

// The lanes of a turn at `base` that lie below `end`.
inline uint64_t lanes_below(int32_t base, int32_t end)
{
    const int32_t count = end - base;
    return count >= 64 ? ~uint64_t{0} : (uint64_t{1} << count) - 1;
}

// The lanes of a turn above lane `lane`.
inline uint64_t lanes_above(int lane)
{
    return lane + 1 >= 64 ? 0 : ~uint64_t{0} << (lane + 1);
}

inline int lowest_lane(uint64_t lanes)
{
#if defined(__GNUC__) || defined(__clang__)
    return __builtin_ctzll(lanes);
#else
    int lane = 0;
    while ((lanes & 1) == 0) {
        lanes >>= 1;
        ++lane;
    }
    return lane;
#endif
}

#if defined(__GNUC__) || defined(__clang__)
#define TILVEX_SCAN_LOOP __attribute__((noinline))
#else
#define TILVEX_SCAN_LOOP
#endif

// The first turn from `base` on, below `end`, with a lane set (they go to
// `lanes`), or `end`: the scan's tight loop, kept apart so that nothing of
// the search around it crowds its registers.
template <class Scan>
TILVEX_SCAN_LOOP int32_t next_turn(const uint32_t* keys, int32_t base, int32_t end, const typename Scan::probes* probes,
                                   uint64_t* lanes)
{
    for (; base < end; base += Scan::span) {
        const uint64_t found = Scan::turn_lanes(keys + base, probes);
        if (found != 0) {
            *lanes = found;
            return base;
        }
    }
    return end;
}

// The scan takes Scan::span slots a turn, with one branch for the turn:
// a search that ends in the first few dozen slots, as most do in ordinary
// tile art, takes one turn. A slot that passes the probe is compared in
// full, with each image in search order, so the result is that of comparing
// every tile with every image in slot order; the slots of a turn that pass
// are taken from its lanes in order, without scanning the turn again. When
// full comparisons keep failing (tiles that share their top rows, say) the
// probe moves from the top row to the bottom row, then to the rows above it,
// the rest of the turn is tested again with it, and a scan over such tiles
// costs about what one over unrelated tiles does.
template <class Scan> int32_t search_tile_store(const tile_store* store, int32_t candidate_slot)
{
    if (candidate_slot <= 0) {
        return TILE_NO_MATCH;
    }
    typename Scan::images images;
    Scan::build_images(store->slots[candidate_slot].bytes, &images);
    int probe = 0;
    typename Scan::probes probes = Scan::probe_row(&images, probe);
    int32_t misses = 0;
    uint64_t lanes = 0;
    static_assert(Scan::span <= TILE_SCAN_SPAN && (Scan::span & (Scan::span - 1)) == 0, "turns fit the key arrays");
    for (int32_t base = 0;; base += Scan::span) {
        base = next_turn<Scan>(store->row_keys[probe], base, candidate_slot, &probes, &lanes);
        if (base >= candidate_slot) {
            return TILE_NO_MATCH;
        }
        lanes &= lanes_below(base, candidate_slot);
        while (lanes != 0) {
            const int lane = lowest_lane(lanes);
            const int image = Scan::first_equal_image(store->slots[base + lane].bytes, &images);
            if (image >= 0) {
                return (base + lane) | SEARCH_IMAGE_FLAGS[image];
            }
            lanes &= lanes - 1;
            if (++misses == PROBE_MISSES) {
                misses = 0;
                probe = (probe + TILE_SIDE - 1) % TILE_SIDE;
                probes = Scan::probe_row(&images, probe);
                lanes = Scan::turn_lanes(store->row_keys[probe] + base, &probes) & lanes_below(base, candidate_slot) &
                        lanes_above(lane);
            }
        }
    }
}

} // namespace
