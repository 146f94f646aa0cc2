// The store's rows and the choice of scan; the search itself is
// tile_search.h, compiled once for each scan.
#include "tilemap/tile_store.h"

#include "tilemap/tile_mirror.h"
#include "tilemap/tile_scans.h"

#include <cstring>

void store_tile(tile_store* store, int32_t slot, const unsigned char* tile)
{
    std::memcpy(store->slots[slot].bytes, tile, COLOR_TILE_BYTES);
    // Reads the bytes just copied, so it has to follow the memcpy: a slot with new bytes and old
    // keys could be passed over by the probe although its tile matches.
    key_stored_tile(store, slot);
}

void key_stored_tile(tile_store* store, int32_t slot)
{
    for (int r = 0; r < TILE_SIDE; ++r) {
        uint32_t row;
        std::memcpy(&row, store->slots[slot].bytes + TILE_ROW_BYTES * r, TILE_ROW_BYTES);
        // Indexed by row, then slot, so that a scan reads one row's keys for neighbouring slots in
        // a single run.
        store->row_keys[r][slot] = row_mirror_key(row);
    }
}

int32_t find_tile_match(const tile_store* store, int32_t candidate_slot)
{
    return find_tile_match_using(store, candidate_slot, fastest_probe_scan());
}

int32_t find_tile_match_using(const tile_store* store, int32_t candidate_slot, probe_scan scan)
{
    switch (scan) {
    case scan_avx2:
        return search_avx2(store, candidate_slot);
    case scan_sse2:
        return search_sse2(store, candidate_slot);
    case scan_portable:
        // Leaves the switch instead of returning, so that a value outside the enumeration still
        // gets the portable search.
        break;
    }
    return search_portable(store, candidate_slot);
}
