// Reading: one picture open at a time through the caller's reader; each band
// cut into tiles, each tile looked up by a hash among the colour tiles so
// far, as it is and mirrored, and kept if it is new.
#include "pack/pack_read.h"

#include "pack/pack_messages.h"
#include "platform/open_reason.h"

#include <cstdlib>
#include <cstring>

namespace {

uint32_t hash_tile(const colour_tile* tile)
{
    uint64_t hash = 0x9E3779B97F4A7C15ull;
    uint64_t words[TILE_PIXELS / 4];
    std::memcpy(words, tile->pixels, sizeof words);
    for (uint64_t word : words) {
        hash = (hash ^ word) * 0xFF51AFD7ED558CCDull;
        hash ^= hash >> 29;
    }
    return static_cast<uint32_t>(hash >> 32) & (COLOUR_HASH_SLOTS - 1);
}

int32_t find_colour_tile(const colour_tiles* store, const colour_tile* tile, uint32_t hash)
{
    for (int32_t n = store->hash_head[hash]; n >= 0; n = store->hash_next[n]) {
        if (std::memcmp(store->tiles[n].pixels, tile->pixels, sizeof tile->pixels) == 0) {
            return n;
        }
    }
    return -1;
}

// The position value of `tile`: an earlier colour tile and the flips that
// show it so, or a new colour tile; -1 when the store is full.
int32_t place_tile(colour_tiles* store, const colour_tile* tile, bool flips_allowed, const tile_place* where)
{
    const uint32_t hash = hash_tile(tile);
    int32_t found = find_colour_tile(store, tile, hash);
    if (found >= 0) {
        store->uses[found] += 1;
        return found;
    }
    if (flips_allowed) {
        const uint16_t flip_order[3] = {POSITION_HFLIP, POSITION_VFLIP, POSITION_HFLIP | POSITION_VFLIP};
        for (uint16_t flips : flip_order) {
            colour_tile image;
            flip_colour_tile(tile, flips, &image);
            found = find_colour_tile(store, &image, hash_tile(&image));
            if (found >= 0) {
                store->uses[found] += 1;
                return found | flips;
            }
        }
    }
    if (store->count >= PACK_MOST_COLOUR_TILES) {
        return -1;
    }
    const int32_t added = store->count++;
    store->tiles[added] = *tile;
    store->uses[added] = 1;
    store->first[added] = *where;
    store->hash_next[added] = store->hash_head[hash];
    store->hash_head[hash] = added;
    return added;
}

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

bool refuse_picture(picture_status status, const char* path, const picture_reader* reader)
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

bool read_one_picture(const pack_options* options, pack_memory* memory, int32_t number)
{
    pack_picture* entry = &memory->pictures[number];
    entry->path = options->pictures[number];
    picture_name(entry->path, entry->name);
    picture_facts facts;
    picture_status status = open_picture(&memory->reader, entry->path, &facts);
    if (status != picture_ok) {
        refuse_picture(status, entry->path, &memory->reader);
        close_picture(&memory->reader);
        return false;
    }
    if (facts.width == 0 || facts.height == 0 || facts.width % 8 != 0 || facts.height % 8 != 0 ||
        facts.width > static_cast<uint32_t>(PACK_LARGEST_SIDE) || facts.height > static_cast<uint32_t>(PACK_LARGEST_SIDE)) {
        close_picture(&memory->reader);
        pack_refuse("'%s' is %u x %u pixels: each side must be a multiple of 8 from 8 to %d", entry->path,
                    facts.width, facts.height, static_cast<int>(PACK_LARGEST_SIDE));
        return false;
    }
    if (number == 0) {
        memory->first_facts = facts;
        memory->values_are_indices = options->picture_count == 1 && facts.indexed && !options->has_colour_zero &&
                                     options->palette_path == nullptr &&
                                     (options->mode == tile_mode_wsc_packed || options->mode == tile_mode_wsc);
    }
    entry->tiles_wide = static_cast<int32_t>(facts.width / 8);
    entry->tiles_high = static_cast<int32_t>(facts.height / 8);
    const size_t positions = static_cast<size_t>(entry->tiles_wide) * static_cast<size_t>(entry->tiles_high);
    entry->positions = static_cast<uint16_t*>(std::malloc(positions * sizeof(uint16_t)));
    if (entry->positions == nullptr) {
        close_picture(&memory->reader);
        pack_refuse("not enough memory for the map of '%s' (%u x %u tiles)", entry->path,
                    static_cast<unsigned>(entry->tiles_wide), static_cast<unsigned>(entry->tiles_high));
        return false;
    }
    const bool flips_allowed = !options->no_flip;
    const int32_t width = static_cast<int32_t>(facts.width);
    for (int32_t row = 0; row < entry->tiles_high; ++row) {
        picture_band band;
        status = read_picture_band(&memory->reader, &band);
        if (status != picture_ok) {
            refuse_picture(status, entry->path, &memory->reader);
            close_picture(&memory->reader);
            return false;
        }
        uint16_t* out = entry->positions + static_cast<size_t>(row) * static_cast<size_t>(entry->tiles_wide);
        for (int32_t column = 0; column < entry->tiles_wide; ++column) {
            colour_tile tile;
            if (memory->values_are_indices) {
                for (int32_t r = 0; r < 8; ++r) {
                    const uint8_t* source = band.indices + static_cast<size_t>(r) * static_cast<size_t>(width) + column * 8;
                    for (int32_t i = 0; i < 8; ++i) {
                        tile.pixels[r * 8 + i] = source[i];
                    }
                }
            } else {
                for (int32_t r = 0; r < 8; ++r) {
                    std::memcpy(tile.pixels + r * 8, band.colors + static_cast<size_t>(r) * static_cast<size_t>(width) + column * 8,
                                8 * sizeof(uint16_t));
                }
            }
            const tile_place where{static_cast<int16_t>(number), column * 8, row * 8};
            int32_t placed = place_tile(&memory->colours, &tile, flips_allowed, &where);
            if (placed < 0) {
                close_picture(&memory->reader);
                pack_refuse("'%s': the tile at x %d, y %d is colour tile %d: a pack holds at most %d different ones "
                            "(%d tiles in %d palettes)",
                            entry->path, static_cast<int>(where.x), static_cast<int>(where.y),
                            static_cast<int>(PACK_MOST_COLOUR_TILES + 1), static_cast<int>(PACK_MOST_COLOUR_TILES),
                            static_cast<int>(PACK_TILES_COLOUR), static_cast<int>(PACK_PALETTES));
                return false;
            }
            out[column] = static_cast<uint16_t>(placed);
        }
    }
    close_picture(&memory->reader);
    return true;
}

// A single indexed picture whose indices reach past 15 is packed by its
// colours like any other: its tiles' values become the palette's colours.
void indices_to_colours(pack_memory* memory)
{
    const picture_facts* facts = &memory->first_facts;
    colour_tiles* store = &memory->colours;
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

bool read_pictures(const pack_options* options, pack_memory* memory)
{
    for (int32_t& head : memory->colours.hash_head) {
        head = -1;
    }
    memory->picture_count = 0;
    for (int32_t n = 0; n < options->picture_count; ++n) {
        memory->picture_count = n + 1;
        if (!read_one_picture(options, memory, n)) {
            return false;
        }
    }
    memory->compatible = false;
    if (memory->values_are_indices) {
        bool small = true;
        for (int32_t n = 0; n < memory->colours.count && small; ++n) {
            for (uint16_t value : memory->colours.tiles[n].pixels) {
                small = small && value < 16;
            }
        }
        memory->compatible = small;
        if (!small) {
            indices_to_colours(memory);
            memory->values_are_indices = false;
        }
    }
    return true;
}

void release_pictures(pack_memory* memory)
{
    for (int32_t n = 0; n < memory->picture_count; ++n) {
        std::free(memory->pictures[n].positions);
        memory->pictures[n].positions = nullptr;
    }
}
