// Reading: one picture open at a time through the caller's reader; each band
// cut into tiles, each tile looked up by a hash among the colour tiles so
// far, as it is and mirrored, and kept if it is new. A single indexed
// picture of 1, 2 or 4 bits a pixel goes through pack_packed_tiles instead.
#include "pack/pack_read.h"

#include "pack/pack_messages.h"
#include "pack/pack_packed_tiles.h"
#include "pack/pack_tile_images.h"
#include "platform/open_reason.h"

#include <cstdlib>
#include <cstring>

namespace {

// Sixteen independent multiplications (not a chain), so that a tile's hash
// costs little more than loading it.
uint32_t hash_tile(const colour_tile* tile)
{
    static const uint64_t keys[TILE_PIXELS / 4] = {
        0x9E3779B97F4A7C15ull, 0xBF58476D1CE4E5B9ull, 0x94D049BB133111EBull, 0xD6E8FEB86659FD93ull,
        0xA0761D6478BD642Full, 0xE7037ED1A0B428DBull, 0x8EBC6AF09C88C6E3ull, 0x589965CC75374CC3ull,
        0x1D8E4E27C47D124Full, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull, 0x27D4EB2F165667C5ull,
        0xFF51AFD7ED558CCDull, 0xC4CEB9FE1A85EC53ull, 0x87C37B91114253D5ull, 0x4CF5AD432745937Full};
    uint64_t words[TILE_PIXELS / 4];
    std::memcpy(words, tile->pixels, sizeof words);
    uint64_t sum = 0;
    for (int32_t i = 0; i < TILE_PIXELS / 4; ++i) {
        const uint64_t mixed = (words[i] ^ keys[i]) * 0x9FB21C651E98DF25ull;
        sum += mixed ^ (mixed >> 31);
    }
    sum = (sum ^ (sum >> 29)) * 0xBF58476D1CE4E5B9ull;
    return static_cast<uint32_t>(sum >> 40) & (COLOUR_HASH_SLOTS - 1);
}

// The image `image` (4 n + way: 0 unchanged, 1 left-right, 2 top-bottom, 3
// both) of colour tile n.
const colour_tile* image_of(const colour_tiles* store, int32_t image)
{
    return image % 4 == 0 ? &store->tiles[image / 4] : &store->mirrored[image / 4][image % 4 - 1];
}

// Two tiles compared as 64-bit words, inline: a lookup most often ends in
// one comparison that succeeds.
bool same_tile(const colour_tile* first, const colour_tile* second)
{
    uint64_t a[TILE_PIXELS / 4];
    uint64_t b[TILE_PIXELS / 4];
    std::memcpy(a, first->pixels, sizeof a);
    std::memcpy(b, second->pixels, sizeof b);
    uint64_t difference = 0;
    for (int32_t i = 0; i < TILE_PIXELS / 4; ++i) {
        difference |= a[i] ^ b[i];
    }
    return difference == 0;
}

int32_t find_image(const colour_tiles* store, const colour_tile* tile, uint32_t hash)
{
    for (int32_t image = store->hash_head[hash]; image >= 0; image = store->hash_next[image]) {
        if (same_tile(image_of(store, image), tile)) {
            return image;
        }
    }
    return -1;
}

// The position value of `tile`: an earlier colour tile and the flips that
// show it so, or a new colour tile; -1 when the store is full. Each new
// colour tile's mirror images are kept and hashed beside it (those that
// differ from it), so that a tile shown any way is found by one lookup.
int32_t place_tile(colour_tiles* store, const colour_tile* tile, bool flips_allowed, const tile_place* where)
{
    const uint32_t hash = hash_tile(tile);
    const int32_t found = find_image(store, tile, hash);
    if (found >= 0) {
        return position_of_image(store, found);
    }
    const int32_t added = claim_colour_tile(store, where);
    if (added < 0) {
        return -1;
    }
    store->tiles[added] = *tile;
    link_image(store, 4 * added, hash);
    if (flips_allowed) {
        const uint16_t flip_order[3] = {POSITION_HFLIP, POSITION_VFLIP, POSITION_HFLIP | POSITION_VFLIP};
        for (int32_t way = 1; way <= 3; ++way) {
            colour_tile* image = &store->mirrored[added][way - 1];
            flip_colour_tile(tile, flip_order[way - 1], image);
            const uint32_t image_hash = hash_tile(image);
            if (find_image(store, image, image_hash) < 0) {
                link_image(store, 4 * added + way, image_hash);
            }
        }
    }
    return added;
}

// Eight 8-bit indices as eight 16-bit values: on a little-endian processor
// (every target) two words of spread bytes, else one at a time.
void widen_row(const uint8_t* indices, uint16_t* values)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ || defined(_WIN32)
    uint64_t eight;
    std::memcpy(&eight, indices, sizeof eight);
    uint64_t halves[2];
    for (int32_t h = 0; h < 2; ++h) {
        uint64_t four = h == 0 ? eight & 0xFFFFFFFFu : eight >> 32;
        four = (four | four << 16) & 0x0000FFFF0000FFFFull;
        halves[h] = (four | four << 8) & 0x00FF00FF00FF00FFull;
    }
    std::memcpy(values, halves, sizeof halves);
#else
    for (int32_t i = 0; i < 8; ++i) {
        values[i] = indices[i];
    }
#endif
}

// Tile `column` of a band of colours (or, for a single indexed picture,
// one-byte indices) placed among the colour tiles.
int32_t place_band_tile(const read_parts* parts, const picture_band* band, int32_t width, int32_t column,
                        bool flips_allowed, const tile_place* where)
{
    colour_tile tile;
    if (parts->input->values_are_indices) {
        for (int32_t r = 0; r < 8; ++r) {
            widen_row(band->indices + static_cast<size_t>(r) * static_cast<size_t>(width) + column * 8,
                      tile.pixels + r * 8);
        }
    } else {
        for (int32_t r = 0; r < 8; ++r) {
            std::memcpy(tile.pixels + r * 8,
                        band->colors + static_cast<size_t>(r) * static_cast<size_t>(width) + column * 8,
                        8 * sizeof(uint16_t));
        }
    }
    return place_tile(parts->colours, &tile, flips_allowed, where);
}

uint32_t hash_index_key(const unsigned char* key, int32_t bytes)
{
    uint64_t sum = 0;
    for (int32_t i = 0; i < bytes; i += 8) {
        uint64_t word;
        std::memcpy(&word, key + i, sizeof word);
        const uint64_t mixed = (word ^ (0x9E3779B97F4A7C15ull * static_cast<uint64_t>(i + 1))) * 0x9FB21C651E98DF25ull;
        sum += mixed ^ (mixed >> 31);
    }
    sum = (sum ^ (sum >> 29)) * 0xBF58476D1CE4E5B9ull;
    return static_cast<uint32_t>(sum >> 40) & (INDEX_CACHE_SLOTS - 1);
}

// Tile `column` of a band of an indexed picture's indices (packed, or a
// byte a pixel) placed by way of the index cache (pack_memory.h).
int32_t place_index_tile(const read_parts* parts, const picture_band* band, const picture_facts* facts, int32_t column,
                         bool flips_allowed, const tile_place* where)
{
    const int32_t width = static_cast<int32_t>(facts->width);
    const bool packed = band->packed_indices != nullptr;
    const int32_t row_bytes = packed ? 4 : 8;
    const int32_t key_bytes = 8 * row_bytes;
    unsigned char key[INDEX_TILE_MOST_BYTES];
    const unsigned char* start = packed ? band->packed_indices + static_cast<size_t>(column) * 4
                                        : band->indices + static_cast<size_t>(column) * 8;
    const size_t stride = packed ? static_cast<size_t>(width) / 2 : static_cast<size_t>(width);
    for (int32_t r = 0; r < 8; ++r) {
        std::memcpy(key + r * row_bytes, start + static_cast<size_t>(r) * stride, static_cast<size_t>(row_bytes));
    }
    index_cache* cache = parts->index_tiles_seen;
    const uint32_t slot = hash_index_key(key, key_bytes);
    const int32_t known = cache->values[slot];
    if (known >= 0 && std::memcmp(cache->keys[slot], key, static_cast<size_t>(key_bytes)) == 0) {
        parts->colours->uses[known & POSITION_TILE_MASK] += 1;
        return known;
    }
    colour_tile tile;
    for (int32_t i = 0; i < TILE_PIXELS; ++i) {
        const unsigned index = packed ? (i % 2 == 0 ? key[i / 2] >> 4 : key[i / 2] & 15u) : key[i];
        tile.pixels[i] = facts->palette[index];
    }
    const int32_t placed = place_tile(parts->colours, &tile, flips_allowed, where);
    if (placed >= 0) {
        std::memcpy(cache->keys[slot], key, static_cast<size_t>(key_bytes));
        cache->values[slot] = placed;
    }
    return placed;
}

} // namespace

// The file name without its directory and its extension.
void picture_name(const char* path, char* name)
{
    const char* start = path;
    for (const char* c = path; *c != '\0'; ++c) {
        if (*c == '/' || *c == '\\') {
            start = c + 1;
        }
    }
    const char* dot = std::strrchr(start, '.');
    size_t length = dot != nullptr && dot != start ? static_cast<size_t>(dot - start) : std::strlen(start);
    if (length >= static_cast<size_t>(PACK_NAME_BYTES)) {
        length = PACK_NAME_BYTES - 1;
    }
    std::memcpy(name, start, length);
    name[length] = '\0';
}

namespace {

bool say_picture_refusal(picture_status status, const char* path, const picture_reader* reader)
{
    const char* detail = reader->detail;
    switch (status) {
    case picture_ok:
        return true;
    case picture_cant_open:
        pack_refuse("can't open '%s': %s", path, open_failure_reason(path));
        return false;
    case picture_cant_read:
        pack_refuse("can't read '%s'%s%s", path, *detail != '\0' ? ": " : "", detail);
        return false;
    case picture_unknown_format:
        pack_refuse("'%s' is neither a BMP nor a PNG%s%s", path, *detail != '\0' ? ": " : "", detail);
        return false;
    case picture_unsupported:
        pack_refuse("'%s' is a kind of picture tilvex-pack does not read: %s", path, detail);
        return false;
    case picture_damaged:
        pack_refuse("'%s' is damaged: %s", path, detail);
        return false;
    case picture_truncated:
        pack_refuse("'%s' is cut short: %s", path, detail);
        return false;
    case picture_bad_size:
        pack_refuse("'%s' has a size tilvex-pack cannot take: %s", path, detail);
        return false;
    }
    return false;
}

} // namespace

bool refuse_and_close_picture(picture_status status, const char* path, picture_reader* reader)
{
    const bool fine = say_picture_refusal(status, path, reader); // the detail is the reader's until it closes
    close_picture(reader);
    return fine;
}

namespace {

bool read_one_picture(const pack_options* options, const read_parts* parts, int32_t number)
{
    pack_picture* entry = &parts->input->pictures[number];
    entry->path = options->pictures[number];
    picture_name(entry->path, entry->name);
    picture_facts facts;
    picture_status status = open_picture(parts->reader, entry->path, &facts);
    if (status != picture_ok) {
        refuse_and_close_picture(status, entry->path, parts->reader);
        return false;
    }
    if (facts.width == 0 || facts.height == 0 || facts.width % 8 != 0 || facts.height % 8 != 0 ||
        facts.width > static_cast<uint32_t>(PACK_LARGEST_SIDE) ||
        facts.height > static_cast<uint32_t>(PACK_LARGEST_SIDE)) {
        close_picture(parts->reader);
        pack_refuse("'%s' is %u x %u pixels: each side must be a multiple of 8 from 8 to %d", entry->path, facts.width,
                    facts.height, static_cast<int>(PACK_LARGEST_SIDE));
        return false;
    }
    if (number == 0) {
        parts->input->first_facts = facts;
        if (options->keep_indices && !facts.indexed) {
            close_picture(parts->reader);
            pack_refuse("'%s' is a %s without a palette: --keep-indices takes an indexed picture", entry->path,
                        facts.kind);
            return false;
        }
        parts->input->values_are_indices = options->keep_indices ||
                                           (options->picture_count == 1 && facts.indexed && !options->has_colour_zero &&
                                            options->palette_path == nullptr &&
                                            mode_facts(options->mode).bits_per_pixel == 4);
    }
    entry->tiles_wide = static_cast<int32_t>(facts.width / 8);
    entry->tiles_high = static_cast<int32_t>(facts.height / 8);
    entry->maps = &parts->input->maps;
    entry->first_position = number == 0 ? 0
                                        : parts->input->pictures[number - 1].first_position +
                                              static_cast<int64_t>(parts->input->pictures[number - 1].tiles_wide) *
                                                  parts->input->pictures[number - 1].tiles_high;
    // A picture read as its indices alone, two a byte where it has at most
    // 4 bits a pixel: the same tiles, found with a quarter of the bytes.
    const bool packed = parts->input->values_are_indices && give_packed_indices(parts->reader);
    if (parts->input->values_are_indices && !packed) {
        give_indices_only(parts->reader); // 8 bits a pixel: the indices alone
    }
    // Any other indexed picture: by its tiles of indices (packed where it
    // can be), through the index cache.
    const bool by_index_tiles = !parts->input->values_are_indices && facts.indexed;
    if (by_index_tiles) {
        if (!give_packed_indices(parts->reader)) {
            give_indices_only(parts->reader);
        }
        for (int32_t& value : parts->index_tiles_seen->values) {
            value = -1;
        }
    }
    const bool flips_allowed = !options->no_flip;
    const int32_t width = static_cast<int32_t>(facts.width);
    for (int32_t row = 0; row < entry->tiles_high; ++row) {
        picture_band band;
        status = read_picture_band(parts->reader, &band);
        if (status != picture_ok) {
            refuse_and_close_picture(status, entry->path, parts->reader);
            return false;
        }
        uint16_t* out = parts->position_chunk;
        int32_t full_at = -1;
        if (packed) {
            full_at = place_packed_band(parts->colours, band.packed_indices, width, static_cast<int16_t>(number), row,
                                        flips_allowed, out);
        } else {
            for (int32_t column = 0; column < entry->tiles_wide; ++column) {
                const tile_place where{static_cast<int16_t>(number), column * 8, row * 8};
                const int32_t placed = by_index_tiles
                                           ? place_index_tile(parts, &band, &facts, column, flips_allowed, &where)
                                           : place_band_tile(parts, &band, width, column, flips_allowed, &where);
                if (placed < 0) {
                    full_at = column;
                    break;
                }
                out[column] = static_cast<uint16_t>(placed);
            }
        }
        if (full_at >= 0) {
            close_picture(parts->reader);
            return refuse_full_store(options, entry->path, full_at * 8, row * 8);
        }
        if (!write_positions(&parts->input->maps, entry->first_position + static_cast<int64_t>(row) * entry->tiles_wide,
                             out, entry->tiles_wide)) {
            close_picture(parts->reader);
            return false;
        }
    }
    close_picture(parts->reader);
    if (packed) {
        unpack_packed_tiles(parts->colours);
    }
    return true;
}

// A single indexed picture whose indices reach past 15 is packed by its
// colours like any other: its tiles' values become the palette's colours.
void indices_to_colours(const read_parts* parts)
{
    const picture_facts* facts = &parts->input->first_facts;
    colour_tiles* store = parts->colours;
    for (int32_t n = 0; n < store->count; ++n) {
        for (uint16_t& value : store->tiles[n].pixels) {
            value = value < facts->palette_size ? facts->palette[value] : 0;
        }
    }
}

} // namespace

void flip_colour_tile(const colour_tile* tile, uint16_t flips, colour_tile* image)
{
    for (int32_t r = 0; r < 8; ++r) {
        const int32_t from_row = (flips & POSITION_VFLIP) ? 7 - r : r;
        for (int32_t i = 0; i < 8; ++i) {
            const int32_t from_column = (flips & POSITION_HFLIP) ? 7 - i : i;
            image->pixels[r * 8 + i] = tile->pixels[from_row * 8 + from_column];
        }
    }
}

int32_t place_colour_tile(colour_tiles* store, const colour_tile* tile, bool flips_allowed, const tile_place* where)
{
    return place_tile(store, tile, flips_allowed, where);
}

bool refuse_full_store(const pack_options* options, const char* path, int32_t x, int32_t y)
{
    // The console's tiles are the limit that bites: even shown in every
    // palette of the mode, its tiles show fewer than these.
    const bool mono = options->mode == tile_mode_ws;
    pack_refuse("'%s': the tile at x %d, y %d is the pack's different tile %d: more than the %d tiles of --mode %s can "
                "show, even each in all %d%s palettes; the pictures need fewer different tiles",
                path, static_cast<int>(x), static_cast<int>(y), static_cast<int>(PACK_MOST_COLOUR_TILES + 1),
                static_cast<int>(mode_tile_limit(options->mode)), mode_name(options->mode),
                static_cast<int>(mono ? PACK_PALETTES / 2 : PACK_PALETTES), mono ? " opaque or transparent" : "");
    return false;
}

bool read_pictures(const pack_options* options, const read_parts* parts)
{
    for (int32_t& head : parts->colours->hash_head) {
        head = -1;
    }
    parts->input->picture_count = 0;
    if (!scratch_open(&parts->input->maps)) {
        return refused("can't make a scratch file for the maps in the temporary directory: %s",
                       output_error_text(parts->input->maps.error));
    }
    for (int32_t n = 0; n < options->picture_count; ++n) {
        parts->input->picture_count = n + 1;
        if (!read_one_picture(options, parts, n)) {
            return false;
        }
    }
    parts->input->compatible = false;
    if (options->keep_indices) {
        // Every index must be one a tile of the mode holds, as it is.
        const int32_t indices = mode_facts(options->mode).palette_colours;
        for (int32_t n = 0; n < parts->colours->count; ++n) {
            for (uint16_t value : parts->colours->tiles[n].pixels) {
                if (value >= indices) {
                    const tile_place* where = &parts->colours->first[n];
                    return refused("'%s': the tile at x %d, y %d has index %d, but a tile of --mode %s holds the "
                                   "indices 0 to %d: --keep-indices keeps them as they are",
                                   parts->input->pictures[where->picture].path, static_cast<int>(where->x),
                                   static_cast<int>(where->y), static_cast<int>(value), mode_name(options->mode),
                                   static_cast<int>(indices - 1));
                }
            }
        }
        parts->input->compatible = true;
        return true;
    }
    if (parts->input->values_are_indices) {
        // Kept indices keep index 0 as the only transparent one: a pixel of
        // another transparent entry must become colour zero, by its colour.
        const uint16_t* palette = parts->input->first_facts.palette;
        bool small = true;
        for (int32_t n = 0; n < parts->colours->count && small; ++n) {
            for (uint16_t value : parts->colours->tiles[n].pixels) {
                small = small && value < 16 && (value == 0 || (palette[value] & PICTURE_TRANSPARENT) == 0);
            }
        }
        parts->input->compatible = small;
        if (!small) {
            indices_to_colours(parts);
            parts->input->values_are_indices = false;
        }
    }
    return true;
}

void release_pictures(pack_input* input)
{
    scratch_close(&input->maps);
}

bool read_positions(scratch_file* maps, int64_t first, uint16_t* positions, int32_t count)
{
    if (!scratch_read_at(maps, first * 2, positions, static_cast<int64_t>(count) * 2)) {
        return refused("can't read back the maps' scratch file: %s", output_error_text(maps->error));
    }
    return true;
}

bool write_positions(scratch_file* maps, int64_t first, const uint16_t* positions, int32_t count)
{
    if (!scratch_write_at(maps, first * 2, positions, static_cast<int64_t>(count) * 2)) {
        return refused("can't write the maps' scratch file (in the temporary directory): %s",
                       output_error_text(maps->error));
    }
    return true;
}
