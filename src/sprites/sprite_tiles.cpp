// The sprite tile store: tiles entered under all four flips, so that one
// lookup finds a tile as it is or mirrored.
#include "sprites/sprite_tiles.h"

#include <cstring>

void clear_tile_slots(tile_slot* slots, int32_t slot_count)
{
    for (int32_t i = 0; i < slot_count; ++i) {
        // A tile of -1 is what ends every probe, so a table must be cleared before its first use:
        // zeroed memory would read as slots all taken by tile 0.
        slots[i] = tile_slot{0, -1, 0};
    }
}

void clear_tile_store(sprite_tile_store* store)
{
    // The old pixels stay in tiles; with the count at 0 and every slot empty, no lookup reaches
    // them.
    store->count = 0;
    clear_tile_slots(store->slots, SPRITE_STORE_SLOTS);
}

void cut_sprite_tile(const sprite_frame* frame, int32_t x, int32_t y, sprite_tile* tile)
{
    // A tile inside the frame is 8 rows copied whole; only one crossing an
    // edge is read a pixel at a time.
    if (x >= 0 && y >= 0 && x + SPRITE_SIDE <= frame->width && y + SPRITE_SIDE <= frame->height) {
        for (int32_t row = 0; row < SPRITE_SIDE; ++row) {
            std::memcpy(tile->pixels + row * SPRITE_SIDE,
                        frame->pixels + static_cast<int64_t>(frame->stride) * (y + row) + x,
                        SPRITE_SIDE * sizeof(uint16_t));
        }
        return;
    }
    for (int32_t row = 0; row < SPRITE_SIDE; ++row) {
        for (int32_t column = 0; column < SPRITE_SIDE; ++column) {
            tile->pixels[row * SPRITE_SIDE + column] = frame_pixel(frame, x + column, y + row);
        }
    }
}

void flip_sprite_tile(const sprite_tile* tile, uint8_t flip, sprite_tile* flipped)
{
    // Row by row: a vertical flip picks the row, a horizontal one reverses it.
    const bool flip_x = (flip & SPRITE_FLIP_X) != 0;
    const bool flip_y = (flip & SPRITE_FLIP_Y) != 0;
    for (int32_t row = 0; row < SPRITE_SIDE; ++row) {
        // With a vertical flip, row 0 is read from row 7. The output must not be the input tile,
        // since rows written early are read again later.
        const uint16_t* from = tile->pixels + (flip_y ? SPRITE_SIDE - 1 - row : row) * SPRITE_SIDE;
        uint16_t* to = flipped->pixels + row * SPRITE_SIDE;
        if (!flip_x) {
            std::memcpy(to, from, SPRITE_SIDE * sizeof(uint16_t));
            continue;
        }
        for (int32_t column = 0; column < SPRITE_SIDE; ++column) {
            to[column] = from[SPRITE_SIDE - 1 - column];
        }
    }
}

uint32_t sprite_tile_hash(const sprite_tile* tile)
{
    // The 64 values as 16 words, each mixed by its own multiplication (not
    // one chain), then folded.
    uint64_t words[SPRITE_PIXELS / 4];
    std::memcpy(words, tile->pixels, sizeof words);
    uint64_t sum = 0;
    for (int32_t i = 0; i < SPRITE_PIXELS / 4; ++i) {
        // A plain sum would ignore the order of the words. Adding a different multiple for each
        // place makes the same words in another order give different terms.
        const uint64_t mixed =
            (words[i] + 0x9E3779B97F4A7C15ull * static_cast<uint64_t>(i + 1)) * 0xBF58476D1CE4E5B9ull;
        sum += mixed ^ (mixed >> 29);
    }
    // The upper half is folded into the lower before multiplying, and the result is taken from the
    // product's top 32 bits, which depend on all the bits below them.
    sum = (sum ^ (sum >> 32)) * 0x94D049BB133111EBull;
    return static_cast<uint32_t>(sum >> 32);
}

bool same_sprite_tile(const sprite_tile* a, const sprite_tile* b)
{
    // The pixels are 16-bit values with no padding between them, so equal bytes mean equal tiles.
    return std::memcmp(a->pixels, b->pixels, sizeof a->pixels) == 0;
}

// The tile must already be at tiles[index], because lookups rebuild its flips from there. Each
// slot keeps only the hash, index and flip, not the flipped pixels.
void enter_tile(tile_slot* slots, int32_t slot_count, const sprite_tile* tiles, int32_t index)
{
    for (uint8_t flip = 0; flip < 4; ++flip) {
        sprite_tile flipped;
        flip_sprite_tile(&tiles[index], flip, &flipped);
        const uint32_t hash = sprite_tile_hash(&flipped);
        // A tile of one colour takes a single slot; one symmetric only left to right takes two,
        // for flips 0 and 2. A look that another tile already shows is skipped too, so the earlier
        // tile keeps it.
        if (find_hashed_tile(slots, slot_count, tiles, &flipped, hash).tile >= 0) {
            continue; // a symmetric tile: an earlier flip already shows this one
        }
        uint32_t slot = hash & static_cast<uint32_t>(slot_count - 1);
        // Linear probing, wrapping by the mask. It needs an empty slot to end: a full store fills
        // at most 4 x 512 = 2,048 of its 4,096.
        while (slots[slot].tile >= 0) {
            slot = (slot + 1) & static_cast<uint32_t>(slot_count - 1);
        }
        slots[slot] = tile_slot{hash, static_cast<int16_t>(index), flip};
    }
}

tile_match find_tile(const tile_slot* slots, int32_t slot_count, const sprite_tile* tiles, const sprite_tile* tile)
{
    return find_hashed_tile(slots, slot_count, tiles, tile, sprite_tile_hash(tile));
}

// The hash must be sprite_tile_hash of the same tile, as it picks the slot where enter_tile began.
// Slots are not emptied one by one, so the first empty one proves the tile absent. An equal hash
// is only a hint, settled by comparing pixels.
tile_match find_hashed_tile(const tile_slot* slots, int32_t slot_count, const sprite_tile* tiles,
                            const sprite_tile* tile, uint32_t hash)
{
    uint32_t slot = hash & static_cast<uint32_t>(slot_count - 1);
    while (slots[slot].tile >= 0) {
        if (slots[slot].hash == hash) {
            sprite_tile shown;
            flip_sprite_tile(&tiles[slots[slot].tile], slots[slot].flip, &shown);
            if (same_sprite_tile(&shown, tile)) {
                return tile_match{slots[slot].tile, slots[slot].flip};
            }
        }
        slot = (slot + 1) & static_cast<uint32_t>(slot_count - 1);
    }
    return tile_match{-1, 0};
}

bool add_store_tile(sprite_tile_store* store, const sprite_tile* tile)
{
    // No search is made here for an equal tile: a repeat would use up a place in tiles yet get no
    // slot of its own, so callers look it up first.
    if (store->count >= SPRITE_MOST_TILES) {
        return false;
    }
    store->tiles[store->count] = *tile;
    enter_tile(store->slots, SPRITE_STORE_SLOTS, store->tiles, store->count);
    ++store->count;
    return true;
}

int32_t sprite_tile_colours(const sprite_tile* tile, uint16_t transparent)
{
    // Room for 64 different values, the worst case. The count is not capped at
    // SPRITE_TILE_MOST_COLOURS, and a wholly transparent tile gives 0.
    uint16_t seen[SPRITE_PIXELS];
    int32_t count = 0;
    for (uint16_t value : tile->pixels) {
        if (value == transparent) {
            continue;
        }
        bool known = false;
        for (int32_t i = 0; i < count && !known; ++i) {
            known = seen[i] == value;
        }
        if (!known) {
            seen[count++] = value;
        }
    }
    return count;
}
