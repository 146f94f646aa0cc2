// Packed tiles compared and hashed as four 64-bit words: a tile position
// costs eight 4-byte copies, a hash and most often one comparison, where a
// tile of 16-bit values costs four times the bytes.
#include "pack/pack_packed_tiles.h"

#include "pack/pack_tile_images.h"

#include <cstring>

namespace {

// Eight pixels of 4 bits, the left pixel of each pair in the high half of its byte. Eight such
// rows make the 32 bytes of a packed tile.
constexpr int32_t ROW_BYTES = 4;

// Each word is mixed with a key of its own, because a plain sum would give two tiles with the same
// words in another order the same hash. The slot comes from the upper bits, and the mask needs
// COLOUR_HASH_SLOTS to be a power of two.
uint32_t hash_packed(const packed_tile* tile)
{
    static const uint64_t keys[PACKED_TILE_WORDS] = {0x9E3779B97F4A7C15ull, 0xBF58476D1CE4E5B9ull,
                                                     0x94D049BB133111EBull, 0xD6E8FEB86659FD93ull};
    uint64_t sum = 0;
    for (int32_t i = 0; i < PACKED_TILE_WORDS; ++i) {
        const uint64_t mixed = (tile->words[i] ^ keys[i]) * 0x9FB21C651E98DF25ull;
        sum += mixed ^ (mixed >> 31);
    }
    sum = (sum ^ (sum >> 29)) * 0xBF58476D1CE4E5B9ull;
    return static_cast<uint32_t>(sum >> 40) & (COLOUR_HASH_SLOTS - 1);
}

// Gathers the differing bits of all words and tests them once, with no branch for each word.
bool same_packed(const packed_tile* first, const packed_tile* second)
{
    uint64_t difference = 0;
    for (int32_t i = 0; i < PACKED_TILE_WORDS; ++i) {
        difference |= first->words[i] ^ second->words[i];
    }
    return difference == 0;
}

int32_t find_packed(const colour_tiles* store, const packed_tile* tile, uint32_t hash)
{
    // Image 4n + w is tile n shown in way w, so image 22 is tile 5 in way 2. `hash` must be
    // hash_packed of the same tile, and a negative link ends the chain.
    for (int32_t image = store->hash_head[hash]; image >= 0; image = store->hash_next[image]) {
        if (same_packed(&store->packed[image / 4][image % 4], tile)) {
            return image;
        }
    }
    return -1;
}

// Way 1 mirrors left-right (each row's bytes reversed and each byte's two
// pixels swapped), way 2 top-bottom (the rows reversed), way 3 both.
void flip_packed(const packed_tile* tile, int32_t way, packed_tile* image)
{
    unsigned char from[sizeof(packed_tile)];
    unsigned char to[sizeof(packed_tile)];
    std::memcpy(from, tile->words, sizeof from);
    for (int32_t r = 0; r < 8; ++r) {
        const int32_t from_row = (way & 2) ? 7 - r : r;
        for (int32_t b = 0; b < ROW_BYTES; ++b) {
            // Example for way 1: the row 12 34 56 78 becomes 87 65 43 21. The cast drops what the
            // left shift pushes above the low 8 bits.
            const unsigned value = from[from_row * ROW_BYTES + ((way & 1) ? ROW_BYTES - 1 - b : b)];
            to[r * ROW_BYTES + b] = static_cast<unsigned char>((way & 1) ? (value >> 4 | value << 4) : value);
        }
    }
    std::memcpy(image->words, to, sizeof to);
}

// The band is eight pixel rows of width / 2 bytes each. Example: at width 16 a row is 8 bytes, so
// row 2 of column 1 starts at byte 4 + 2 * 8 = 20.
void cut_packed_tile(const unsigned char* band, int32_t width, int32_t column, packed_tile* tile)
{
    const size_t stride = static_cast<size_t>(width) / 2;
    const unsigned char* start = band + static_cast<size_t>(column) * ROW_BYTES;
    unsigned char bytes[sizeof(packed_tile)];
    for (int32_t r = 0; r < 8; ++r) {
        std::memcpy(bytes + r * ROW_BYTES, start + static_cast<size_t>(r) * stride, ROW_BYTES);
    }
    std::memcpy(tile->words, bytes, sizeof bytes);
}

// Looks the tile up among all linked images first and claims a new one only when none matches.
// Returns the position's value, or -1 when the store has no room.
int32_t place_packed_tile(colour_tiles* store, const packed_tile* tile, bool flips_allowed, const tile_place* where)
{
    const uint32_t hash = hash_packed(tile);
    const int32_t found = find_packed(store, tile, hash);
    if (found >= 0) {
        return position_of_image(store, found);
    }
    const int32_t added = claim_colour_tile(store, where);
    if (added < 0) {
        return -1;
    }
    store->packed[added][0] = *tile;
    // The tile as it is gets linked before its mirrored images, so a symmetric tile's images find
    // it and are not linked again.
    link_image(store, 4 * added, hash);
    if (flips_allowed) {
        // An image already known (a symmetric tile, or one mirrored from
        // an earlier tile) is not hashed twice: the earlier one wins.
        for (int32_t way = 1; way <= 3; ++way) {
            packed_tile* image = &store->packed[added][way];
            flip_packed(tile, way, image);
            const uint32_t image_hash = hash_packed(image);
            if (find_packed(store, image, image_hash) < 0) {
                link_image(store, 4 * added + way, image_hash);
            }
        }
    }
    // A new tile is shown unflipped, so its number alone is the position's value.
    return added;
}

} // namespace

int32_t place_packed_band(colour_tiles* store, const unsigned char* band, int32_t width, int16_t picture, int32_t row,
                          bool flips_allowed, uint16_t* positions)
{
    const int32_t tiles_wide = width / 8;
    for (int32_t column = 0; column < tiles_wide; ++column) {
        packed_tile tile;
        cut_packed_tile(band, width, column, &tile);
        // The place is the tile's top left corner in pixels, not in tiles.
        const tile_place where{picture, column * 8, row * 8};
        const int32_t placed = place_packed_tile(store, &tile, flips_allowed, &where);
        if (placed < 0) {
            // The positions left of this column are already filled; this one and those after it
            // are not.
            return column;
        }
        positions[column] = static_cast<uint16_t>(placed);
    }
    return -1;
}

// Only way 0 is unpacked, as the mirrored images serve the lookup alone. Run it after the last
// band, since it covers just the tiles placed so far. Example: the byte 0x3A gives the pixels 3
// and 10.
void unpack_packed_tiles(colour_tiles* store)
{
    for (int32_t n = 0; n < store->count; ++n) {
        unsigned char bytes[sizeof(packed_tile)];
        std::memcpy(bytes, store->packed[n][0].words, sizeof bytes);
        for (int32_t i = 0; i < TILE_PIXELS; ++i) {
            const unsigned value = bytes[i / 2];
            store->tiles[n].pixels[i] = static_cast<uint16_t>(i % 2 == 0 ? value >> 4 : value & 15u);
        }
    }
}
