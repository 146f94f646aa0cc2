/*
 * Turns pictures with too many colours into colour tiles that fit the palettes. Each picture is
 * decoded again in 8-bit colour and its tiles are gathered into a table of distinct ones, while
 * the maps' scratch file takes those tiles' numbers. The reducer then gives each distinct tile a
 * palette and indices, and a second pass over the maps swaps each number for a position in the
 * rebuilt store of colour tiles. Between the two passes the maps hold numbers that mean something
 * only to the reduction, so neither pass can be left out or run alone.
 */
#include "pack/pack_reduce.h"

#include "pack/pack_colour_sets.h"
#include "pack/pack_messages.h"
#include "pack/pack_read.h"
#include "platform/console.h"

#include <cstring>

namespace {

// FNV-1a over the tile's raw bytes. Equal tiles must be equal byte for byte, as the comparison in
// find_or_add is also by bytes. The mask at the end takes the low bits, so REDUCE_TILE_HASH_SLOTS
// must be a power of two.
uint32_t hash_truecolour(const reduce_tile* tile)
{
    uint32_t hash = 2166136261u;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(tile);
    for (size_t at = 0; at < sizeof *tile; ++at) {
        hash = (hash ^ bytes[at]) * 16777619u;
    }
    return hash & (REDUCE_TILE_HASH_SLOTS - 1);
}

// The distinct tile's number of `tile`, a new one if need be; -1 when the
// reduction holds as many as it can.
int32_t find_or_add(pack_reduction* reduction, const reduce_tile* tile)
{
    const uint32_t hash = hash_truecolour(tile);
    for (int32_t at = reduction->hash_head[hash]; at >= 0; at = reduction->hash_next[at]) {
        if (std::memcmp(&reduction->tiles[at], tile, sizeof *tile) == 0) {
            // The uses count map positions, not pictures; they become the tiles' weights in the
            // reduction.
            reduction->uses[at] += 1;
            return at;
        }
    }
    // Tested only after the search, so a full table still accepts a tile it already holds.
    if (reduction->count == REDUCE_MOST_CLASSES) {
        return -1;
    }
    const int32_t added = reduction->count++;
    reduction->tiles[added] = *tile;
    reduction->uses[added] = 1;
    // The new tile goes to the front of its chain. Its link must be taken from the head before the
    // head is overwritten, or the rest of the chain is lost.
    reduction->hash_next[added] = reduction->hash_head[hash];
    reduction->hash_head[hash] = added;
    return added;
}

// One picture again, in 8-bit colour: each position's distinct tile number
// in its map.
bool read_truecolour(const read_parts* parts, pack_reduction* reduction, int32_t number)
{
    pack_picture* entry = &parts->input->pictures[number];
    picture_facts facts;
    picture_status status = open_picture(parts->reader, entry->path, &facts);
    if (status != picture_ok) {
        refuse_and_close_picture(status, entry->path, parts->reader);
        return false;
    }
    // The map's place in the scratch file was laid out from the first read's size, so a picture of
    // another size now would write over other positions or leave some unwritten. The 8-bit colour
    // is asked for here, before the first band is read.
    if (facts.width != static_cast<uint32_t>(entry->tiles_wide) * 8 ||
        facts.height != static_cast<uint32_t>(entry->tiles_high) * 8 || !give_truecolour(parts->reader)) {
        close_picture(parts->reader);
        return refused("'%s' changed while tilvex-pack read it", entry->path);
    }
    const size_t width = facts.width;
    for (int32_t row = 0; row < entry->tiles_high; ++row) {
        picture_band band;
        status = read_picture_band(parts->reader, &band);
        if (status != picture_ok) {
            refuse_and_close_picture(status, entry->path, parts->reader);
            return false;
        }
        for (int32_t column = 0; column < entry->tiles_wide; ++column) {
            reduce_tile tile;
            for (int32_t pixel = 0; pixel < REDUCE_TILE_PIXELS; ++pixel) {
                // Pixels are numbered along the tile's rows in a band as wide as the picture:
                // pixel 19 of column 3 is row 2, x 3 of the tile, so it lies at 2 * width + 24 +
                // 3.
                const uint32_t value = band.truecolour[static_cast<size_t>(pixel / 8) * width +
                                                       static_cast<size_t>(column) * 8 + pixel % 8];
                // A transparent pixel's colour does not count.
                tile.pixel[pixel] = value >> 24 == 0
                                        ? reduce_pixel{0, 0, 0, 0}
                                        : reduce_pixel{static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                                                       static_cast<uint8_t>(value >> 16), 255};
            }
            const int32_t found = find_or_add(reduction, &tile);
            if (found < 0) {
                close_picture(parts->reader);
                return refused("'%s': the tile at x %d, y %d is tile %d to reduce: a reduction takes at most %d "
                               "different ones",
                               entry->path, static_cast<int>(column * 8), static_cast<int>(row * 8),
                               static_cast<int>(REDUCE_MOST_CLASSES + 1), static_cast<int>(REDUCE_MOST_CLASSES));
            }
            // No flips here: the map holds the plain tile number until reduce_pictures replaces
            // it.
            parts->position_chunk[column] = static_cast<uint16_t>(found);
        }
        // Overwrites the row's earlier positions in place: with first_position 100 and 20 tiles
        // across, row 3 fills positions 160 to 179.
        if (!write_positions(&parts->input->maps, entry->first_position + static_cast<int64_t>(row) * entry->tiles_wide,
                             parts->position_chunk, entry->tiles_wide)) {
            close_picture(parts->reader);
            return false;
        }
    }
    close_picture(parts->reader);
    return true;
}

// The palettes this pack may use (as the palette step counts them).
int32_t usable_palettes(const pack_options* options, const pack_memory* memory)
{
    // In ws only the palettes that treat colour zero as the pack's choice requires are counted;
    // the other modes count every one from the base up. A base of PACK_PALETTES - 3 gives 3 there,
    // or 2 when most_palettes is 2.
    int32_t count = 0;
    for (int32_t palette = options->palette_base; palette < PACK_PALETTES; ++palette) {
        if (options->mode != tile_mode_ws ||
            palette_keeps_colour_zero(tile_mode_ws, palette) == memory->zero.mono_transparent) {
            ++count;
        }
    }
    // Zero means no limit was given, and a limit above the count changes nothing.
    if (options->most_palettes > 0 && options->most_palettes < count) {
        count = options->most_palettes;
    }
    return count;
}

// A value other than ordered or floyd means no dithering.
reduce_dither dither_of(pack_dither dither)
{
    return dither == pack_dither_ordered ? reduce_dither_ordered
           : dither == pack_dither_floyd ? reduce_dither_floyd
                                         : reduce_dither_none;
}

} // namespace

bool reduce_pictures(const pack_options* options, const pack_memory* memory, const read_parts* parts,
                     pack_reduction* reduction)
{
    reduction->count = 0;
    // Only the heads need resetting: find_or_add writes a tile's link before the tile can be
    // reached.
    for (int32_t& head : reduction->hash_head) {
        head = -1;
    }
    int64_t positions = 0;
    for (int32_t number = 0; number < parts->input->picture_count; ++number) {
        if (!read_truecolour(parts, reduction, number)) {
            return false;
        }
        positions += int64_t{parts->input->pictures[number].tiles_wide} * parts->input->pictures[number].tiles_high;
    }
    // Each position adds one to some tile's uses, so this total is also the sum of the weights
    // handed to the reducer.
    if (positions > REDUCE_MOST_WEIGHT) {
        return refused("the pictures have %lld tile positions: a reduction takes at most %lld",
                       static_cast<long long>(positions), static_cast<long long>(REDUCE_MOST_WEIGHT));
    }
    const bool mono = options->mode == tile_mode_ws;
    // Colour zero is a real, visible colour only in a colour mode and when it is not the
    // transparent value; otherwise the request carries 0 and says it is not visible.
    const bool zero_shown = !mono && (memory->zero.colour & PICTURE_TRANSPARENT) == 0;
    reduce_request request{};
    request.tiles = reduction->tiles;
    request.tile_count = reduction->count;
    request.tile_weights = reduction->uses;
    request.most_palettes = usable_palettes(options, memory);
    request.capacity = palette_capacity(options, memory);
    request.colour_zero = zero_shown ? memory->zero.colour : 0;
    request.zero_is_visible = zero_shown;
    request.effort = options->effort;
    request.dither = dither_of(options->dither);
    request.dither_weight = options->dither_weight;
    request.choose_greys = mono ? PACK_SHADE_ENTRIES : 0;
    reduce_result* result = &reduction->result;
    // The reducer writes each tile's palette and indices straight into the reduction's own arrays,
    // so these must be set before reduce_tiles runs; the loops below read them there.
    result->tile_palette = reduction->palette_of;
    result->tile_indices = reduction->indices;
    if (request.most_palettes < 1) {
        return refused("--palette-base %d leaves no palette to reduce to", static_cast<int>(options->palette_base));
    }
    reduce_tiles(&request, &reduction->space, result);
    if (result->status != reduce_done) {
        return refused("the reduction could not take the pictures (%s)",
                       result->status == reduce_too_many_tiles ? "too many different tiles" : "a bad request");
    }
    // Each distinct tile in its reduced colours.
    for (int32_t tile = 0; tile < reduction->count; ++tile) {
        // The indices count within the tile's own palette, so the palette is looked up first. A
        // clear pixel takes the transparent value whatever index it was given.
        const uint16_t* palette = result->palette[reduction->palette_of[tile]];
        for (int32_t pixel = 0; pixel < REDUCE_TILE_PIXELS; ++pixel) {
            const bool clear = reduction->tiles[tile].pixel[pixel].a == 0;
            reduction->reduced[tile].pixels[pixel] = clear ? PICTURE_TRANSPARENT
                                                           : palette[reduction->indices[tile][pixel]];
        }
    }
    // The colour tiles anew, as if the pictures had been drawn reduced.
    colour_tiles* store = parts->colours;
    // Empties the store, so that no tile of the unreduced pictures is matched or kept.
    store->count = 0;
    for (int32_t& head : store->hash_head) {
        head = -1;
    }
    parts->input->values_are_indices = false;
    parts->input->compatible = false;
    const bool flips_allowed = !options->no_flip;
    for (int32_t number = 0; number < parts->input->picture_count; ++number) {
        pack_picture* entry = &parts->input->pictures[number];
        for (int32_t row = 0; row < entry->tiles_high; ++row) {
            // One buffer serves for the row as read and as written back: each entry is used as a
            // tile number, then replaced by its new position.
            uint16_t* row_positions = parts->position_chunk;
            const int64_t first = entry->first_position + static_cast<int64_t>(row) * entry->tiles_wide;
            if (!read_positions(&parts->input->maps, first, row_positions, entry->tiles_wide)) {
                return false;
            }
            for (int32_t column = 0; column < entry->tiles_wide; ++column) {
                const tile_place where{static_cast<int16_t>(number), column * 8, row * 8};
                // Tiles that were distinct in 8-bit colour may be equal once reduced, or mirror
                // images where flips are allowed, and then share one stored tile. The store can
                // thus end up smaller than the reduction's table.
                const int32_t placed =
                    place_colour_tile(store, &reduction->reduced[row_positions[column]], flips_allowed, &where);
                if (placed < 0) {
                    return refuse_full_store(options, entry->path, column * 8, row * 8);
                }
                row_positions[column] = static_cast<uint16_t>(placed);
            }
            if (!write_positions(&parts->input->maps, first, row_positions, entry->tiles_wide)) {
                return false;
            }
        }
    }
    // The colour modes keep the reduction's palettes; mono's palette step
    // packs the chosen greys' shades itself.
    if (!mono) {
        reduction->palettes.count = result->palette_count;
        for (int32_t palette = 0; palette < result->palette_count; ++palette) {
            for (int32_t entry = 0; entry < 16; ++entry) {
                // Entry 0 is set from the chosen colour zero, not from the reducer's palette; it
                // is 0 where colour zero is not shown.
                reduction->palettes.words[palette][entry] = entry == 0 ? (zero_shown ? memory->zero.colour : 0)
                                                                       : result->palette[palette][entry];
            }
        }
    }
    // Set last, so a refusal on the way never marks the reduction as done.
    reduction->done = true;
    return true;
}

// The palette count comes from the palette step, not from the reducer, so this must be called
// after that step; the two quality figures come from the reducer's result.
void print_reduction_summary(const pack_memory* memory)
{
    const reduce_result* result = &memory->reduction.result;
    console_printf("reduced: %d %s, mean Oklab distance x 100 %.3f, RGB PSNR %.2f dB\n",
                   static_cast<int>(memory->palettes.count), memory->palettes.count == 1 ? "palette" : "palettes",
                   reduce_mean_distance_100(result), reduce_rgb_psnr(result));
}
