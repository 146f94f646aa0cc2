// The pass hints. Each names the input as typed, says what was found, then
// what to do.
#include "cli/pass_hints.h"

#include "cli/detail_line.h"
#include "limits/limits.h"
#include "tilemap/tile_store.h"

// The screen's tile entries address tiles 0 to 1023 (10 bits with the bank).
constexpr int32_t CONSOLE_TILE_INDICES = COLOR_CONSOLE_TILES;

void explain_store_full(const char* path, const tile_map_facts* facts)
{
    detail_line("'%s': the map's tile store filled up at tile x %d, y %d (counted in tiles from the top left): "
                "the image has more than 1,024 unique tiles; convert it without -map, or split it into pictures "
                "of fewer unique tiles",
                path, facts->full_column, facts->full_row);
}

void explain_map_indices(const char* path, const tile_map_facts* facts)
{
    if (facts->unique_tiles <= CONSOLE_TILE_INDICES) {
        return;
    }
    detail_line("'%s': the map uses tile index %d, but the console addresses tiles 0 to 1023 only; "
                "make one tile repeat another, or split the picture",
                path, facts->unique_tiles - 1);
}

void explain_high_indices(const char* path, int64_t high_index_pixels)
{
    if (high_index_pixels == 0) {
        return;
    }
    detail_line("'%s': %lld pixels use colour indices above 3; -4col keeps only the two low bits of an index "
                "(index AND 3), so they show as other shades: use indices 0 to 3 for mono pictures",
                path, static_cast<long long>(high_index_pixels));
}
