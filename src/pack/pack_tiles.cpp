// Tiles are compared as packed 4-bit index tiles in tilvex's own tile store,
// so that a single indexed picture gives tilvex's tiles in tilvex's order.
// A colour tile shown the same way twice gives the same entry twice: each
// colour tile's entry, for each of its four images, is looked up once.
#include "pack/pack_tiles.h"

#include "pack/pack_messages.h"
#include "pack/pack_read.h"
#include "platform/open_reason.h"
#include "platform/read_window.h"
#include "tilemap/screen_entry.h"
#include "tilemap/tile_mirror.h"

#include <cstring>

namespace {

// Numbers the four images as position_of_image does: 0 unchanged, 1 left-right, 2 top-bottom, 3
// both. The result is the second index into the entry tables.
int32_t flip_code(uint16_t flips)
{
    return ((flips & POSITION_HFLIP) ? 1 : 0) | ((flips & POSITION_VFLIP) ? 2 : 0);
}

// Mirrors by way of a second buffer, copying back after each turn, so with both flags set the
// top-bottom turn works on the tile already turned left-right.
void flip_index_tile(const unsigned char* tile, uint16_t flips, unsigned char* image)
{
    unsigned char turned[COLOR_TILE_BYTES];
    std::memcpy(image, tile, COLOR_TILE_BYTES);
    if (flips & POSITION_HFLIP) {
        mirror_left_right(image, turned);
        std::memcpy(image, turned, COLOR_TILE_BYTES);
    }
    if (flips & POSITION_VFLIP) {
        mirror_top_bottom(image, turned);
        std::memcpy(image, turned, COLOR_TILE_BYTES);
    }
}

// The stored tile equal to the candidate in slot `slot`, without mirroring.
int32_t find_exact_tile(const tile_store* store, int32_t slot)
{
    // Going up from slot 0 gives the lowest equal tile. The result is a bare slot number without
    // flip bits, so the caller can treat it like a flip-search match.
    for (int32_t n = 0; n < slot; ++n) {
        if (std::memcmp(store->slots[n].bytes, store->slots[slot].bytes, COLOR_TILE_BYTES) == 0) {
            return n;
        }
    }
    return TILE_NO_MATCH;
}

} // namespace

bool load_given_tiles(const pack_options* options, stored_tiles* out)
{
    // Both counts are cleared before anything can fail, so a run without --tiles, or a refused
    // one, leaves a store that counts as empty.
    out->count = 0;
    out->given = 0;
    if (options->tiles_path == nullptr) {
        return true;
    }
    const char* path = options->tiles_path;
    const int32_t tile_bytes = native_tile_bytes(options->mode);
    // Tile numbers start at the base, so the tiles below it are lost to this run: a limit of 1024
    // with base 100 would leave 924.
    const int32_t room = mode_tile_limit(options->mode) - options->tile_base;
    unsigned char window[PACK_TILES_COLOUR * NATIVE_TILE_MOST_BYTES];
    read_window file;
    if (!window_open(&file, path, window, static_cast<int32_t>(sizeof window))) {
        return refused("can't open '%s' (--tiles): %s", path, open_failure_reason(path));
    }
    const int64_t length = window_length(&file);
    if (length % tile_bytes != 0) {
        window_close(&file);
        return refused("'%s' is %lld bytes, not a whole number of %d-byte %s tiles", path,
                       static_cast<long long>(length), static_cast<int>(tile_bytes), mode_name(options->mode));
    }
    // Compared while still 64-bit, before the count is narrowed to int32_t and before anything is
    // read into the fixed array.
    if (length / tile_bytes > room) {
        window_close(&file);
        return refused("'%s' holds %lld tiles, but from --tile-base %d there is room for %d (--mode %s holds %d)", path,
                       static_cast<long long>(length / tile_bytes), static_cast<int>(options->tile_base),
                       static_cast<int>(room), mode_name(options->mode),
                       static_cast<int>(mode_tile_limit(options->mode)));
    }
    const int32_t count = static_cast<int32_t>(length / tile_bytes);
    unsigned char native[PACK_TILES_COLOUR * NATIVE_TILE_MOST_BYTES];
    // An empty file passes both size checks and counts as zero tiles, with no read attempted.
    const bool read = count == 0 || window_read_at(&file, 0, native, count * tile_bytes);
    window_close(&file);
    if (!read) {
        return refused("can't read '%s'", path);
    }
    // Decoded to the packed form in which the pictures' tiles are compared. No search is made
    // here: equal tiles within the file each keep their own slot, so their numbers stay those of
    // the file.
    for (int32_t n = 0; n < count; ++n) {
        unsigned char packed[COLOR_TILE_BYTES];
        decode_native_tile(options->mode, native + n * tile_bytes, packed);
        store_tile(&out->store, n, packed);
    }
    out->count = count;
    // Stays fixed while count grows, so the refusal for a full store can tell how many tiles were
    // left for the pictures.
    out->given = count;
    return true;
}

// Needs load_given_tiles to have run first, since new tiles go in from out->count upwards. Each
// position is answered from the entry table if its tile was already shown that way; otherwise its
// image is built, searched for, and kept if new.
bool store_pack_tiles(const pack_options* options, const pack_memory* memory, scratch_file* maps, uint16_t* chunk,
                      stored_tiles* out)
{
    tile_store* store = &out->store;
    const index_tiles* indexed = &memory->indexed;
    tile_entries* entries = &out->entries;
    const probe_scan scan = fastest_probe_scan();
    const int32_t room = mode_tile_limit(options->mode) - options->tile_base;
    // Cleared once for the whole run, not per picture, so later pictures reuse the entries of
    // earlier ones. -1 means this image was not looked up yet.
    for (int32_t n = 0; n < memory->colours.count; ++n) {
        for (int32_t& entry : entries->entry[n]) {
            entry = -1;
        }
    }
    out->reused = 0;
    for (int32_t p = 0; p < memory->input.picture_count; ++p) {
        const pack_picture* picture = &memory->input.pictures[p];
        const int64_t positions = static_cast<int64_t>(picture->tiles_wide) * picture->tiles_high;
        int64_t chunk_start = 0;
        int32_t chunk_count = 0;
        for (int64_t i = 0; i < positions; ++i) {
            // The positions a stretch at a time, each stretch written back
            // as its screen entries.
            if (i == chunk_start + chunk_count) {
                // At i = 0 nothing has been read, so only the read below happens. Later, the
                // finished stretch must be written out before the read replaces it in chunk.
                if (chunk_count > 0 &&
                    !write_positions(maps, picture->first_position + chunk_start, chunk, chunk_count)) {
                    return false;
                }
                chunk_start = i;
                // The last stretch is cut short: with stretches of 1000, 2500 positions would go
                // as 1000, 1000 and 500.
                chunk_count =
                    static_cast<int32_t>(positions - i < PACK_CHUNK_POSITIONS ? positions - i : PACK_CHUNK_POSITIONS);
                if (!read_positions(maps, picture->first_position + chunk_start, chunk, chunk_count)) {
                    return false;
                }
            }
            uint16_t* at = &chunk[i - chunk_start];
            // Copied out first, because the screen entry replaces the position in the same word.
            // Up to i the chunk holds entries, beyond it still positions.
            const uint16_t position = *at;
            const int32_t tile = position & POSITION_TILE_MASK;
            const uint16_t flips = position & (POSITION_HFLIP | POSITION_VFLIP);
            const int32_t way = flip_code(flips);
            int32_t* known = &entries->entry[tile][way];
            if (!options->no_dedup && *known >= 0) {
                // Shown this way before: the same entry, composed then.
                out->reused += 1;
                *at = entries->screen[tile][way];
                continue;
            }
            // The candidate is built in the first slot past the kept tiles. It counts only once
            // out->count grows, so a candidate that matched is simply overwritten by the next one.
            const int32_t slot = out->count;
            flip_index_tile(indexed->packed[tile], flips, store->slots[slot].bytes);
            int32_t match = TILE_NO_MATCH;
            if (!options->no_dedup) {
                // With no_dedup the match stays TILE_NO_MATCH and every position takes a slot of
                // its own. With no_flip the position's flips are already built into the candidate,
                // so its entry needs none.
                match = options->no_flip ? find_exact_tile(store, slot) : find_tile_match_using(store, slot, scan);
            }
            // Full only for a tile the flip search does not find (the
            // candidate's slot, one above the last tile the store keeps).
            if (match == TILE_NO_MATCH && out->count >= room) {
                // For example, i = 70 in a picture 32 tiles wide is column 6, row 2, reported as
                // pixel x 48, y 16.
                const int64_t column = i % picture->tiles_wide;
                const int64_t row = i / picture->tiles_wide;
                return refused("'%s': the tile at x %lld, y %lld would be tile %d, past tile %d, the last of "
                               "--mode %s: the pictures need more than %d tiles from --tile-base %d",
                               picture->path, static_cast<long long>(column * 8), static_cast<long long>(row * 8),
                               static_cast<int>(options->tile_base + out->count),
                               static_cast<int>(mode_tile_limit(options->mode) - 1), mode_name(options->mode),
                               static_cast<int>(room - out->given), static_cast<int>(options->tile_base));
            }
            int32_t found;
            if (match == TILE_NO_MATCH) {
                // Only a kept tile is keyed, as the slot of a matched candidate is soon reused.
                key_stored_tile(store, slot);
                out->count += 1;
                found = slot;
            } else {
                found = match;
                out->reused += 1;
            }
            *known = found;
            // The palette belongs to the colour tile, not to the stored one: two colour tiles with
            // equal indices share a slot and may still differ in palette, which is why the table
            // is kept per colour tile.
            const int32_t palette = memory->palettes.number[memory->palettes.tile_palette[tile]];
            // The flip bits are masked off before the base is added and passed separately: base
            // 100 and slot 5 with MAP_HFLIP give tile 105, mirrored left-right.
            entries->screen[tile][way] = compose_screen_entry(options->tile_base + (found & MAP_TILE_INDEX_MASK),
                                                              palette,
                                                              static_cast<uint16_t>(found & (MAP_HFLIP | MAP_VFLIP)));
            *at = entries->screen[tile][way];
        }
        // The loop writes a stretch only when the next one begins, so the last is written here. A
        // picture without positions has none.
        if (chunk_count > 0 && !write_positions(maps, picture->first_position + chunk_start, chunk, chunk_count)) {
            return false;
        }
    }
    return true;
}
