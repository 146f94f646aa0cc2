// The map step: every candidate is cut straight into the store's next free
// slot, so a new tile costs no copy and a repeat is overwritten by the next.
#include "tilemap/tile_map.h"

#include "encode/color_tiles.h"

map_step map_tile(tile_map_state* state, const pixel_band* band, int32_t byte_column, uint16_t* entry)
{
    if (state->unique_count >= TILE_STORE_SLOTS) {
        return map_store_full;
    }
    read_color_tile(band, byte_column, state->store->slots[state->unique_count].bytes);
    int32_t match = find_tile_match(state->store, state->unique_count);
    if (match == TILE_NO_MATCH) {
        *entry = static_cast<uint16_t>(state->unique_count);
        state->unique_count += 1;
        return map_new_tile;
    }
    *entry = static_cast<uint16_t>(match);
    state->removed_count += 1;
    return map_repeat;
}
