// The matcher: the three mirror images are built once per search, then each
// stored tile is compared as four 64-bit words, the first word deciding almost
// every comparison at once.
#include "tilemap/tile_store.h"

#include "tilemap/tile_mirror.h"

#include <cstring>

stored_tile tile_store[TILE_STORE_SLOTS];

namespace {

constexpr int TILE_WORDS = COLOR_TILE_BYTES / 8;

struct tile_words {
    uint64_t word[TILE_WORDS];
};

tile_words as_words(const unsigned char* tile)
{
    tile_words words;
    std::memcpy(words.word, tile, COLOR_TILE_BYTES);
    return words;
}

// The rest of an equality test whose first words are already known equal.
bool rest_equal(const tile_words& stored, const tile_words& image)
{
    return stored.word[1] == image.word[1] && stored.word[2] == image.word[2] && stored.word[3] == image.word[3];
}

} // namespace

int32_t find_tile_match(int32_t candidate_slot)
{
    if (candidate_slot <= 0) {
        return TILE_NO_MATCH;
    }
    const unsigned char* candidate = tile_store[candidate_slot].bytes;
    unsigned char left_right[COLOR_TILE_BYTES];
    unsigned char top_bottom[COLOR_TILE_BYTES];
    unsigned char both_ways[COLOR_TILE_BYTES];
    mirror_left_right(candidate, left_right);
    mirror_top_bottom(candidate, top_bottom);
    mirror_top_bottom(left_right, both_ways);

    const tile_words unchanged = as_words(candidate);
    const tile_words hflip = as_words(left_right);
    const tile_words vflip = as_words(top_bottom);
    const tile_words hvflip = as_words(both_ways);

    for (int32_t slot = 0; slot < candidate_slot; ++slot) {
        const tile_words stored = as_words(tile_store[slot].bytes);
        uint64_t first = stored.word[0];
        if (first == unchanged.word[0] && rest_equal(stored, unchanged)) {
            return slot;
        }
        if (first == hflip.word[0] && rest_equal(stored, hflip)) {
            return slot | MAP_HFLIP;
        }
        if (first == vflip.word[0] && rest_equal(stored, vflip)) {
            return slot | MAP_VFLIP;
        }
        if (first == hvflip.word[0] && rest_equal(stored, hvflip)) {
            return slot | MAP_HFLIP | MAP_VFLIP;
        }
    }
    return TILE_NO_MATCH;
}
