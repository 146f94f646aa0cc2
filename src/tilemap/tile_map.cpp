// The map step: every candidate goes into the store's next free slot, so a
// new tile is already stored (its row keys are added) and a repeat is
// overwritten by the next.
#include "tilemap/tile_map.h"

#include <cstring>

map_step map_tile(tile_map_state* state, const unsigned char* tile, uint16_t* entry)
{
    if (state->unique_count >= TILE_STORE_SLOTS) {
        return map_store_full;
    }
    std::memcpy(state->store->slots[state->unique_count].bytes, tile, COLOR_TILE_BYTES);
    int32_t match = find_tile_match_using(state->store, state->unique_count, state->scan);
    if (match == TILE_NO_MATCH) {
        key_stored_tile(state->store, state->unique_count);
        *entry = static_cast<uint16_t>(state->unique_count);
        state->unique_count += 1;
        return map_new_tile;
    }
    *entry = static_cast<uint16_t>(match);
    state->removed_count += 1;
    return map_repeat;
}
