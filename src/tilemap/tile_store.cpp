// The matcher: the three mirror images are built once per search. The scan
// tests one 64-bit word of each stored tile, the probe word, against the same
// word of all four images: one load and four register compares a slot reject
// an unrelated tile. Only a slot that passes is compared in full, with each
// image in search order, so the result is that of comparing every tile with
// every image. When full comparisons keep failing (tiles that share their top
// rows, say) the probe moves to another word, and a scan over such tiles costs
// about what one over unrelated tiles does.
#include "tilemap/tile_store.h"

#include "tilemap/tile_mirror.h"

#include <cstring>

namespace {

constexpr int TILE_WORDS = COLOR_TILE_BYTES / 8;
constexpr int SEARCH_IMAGES = 4; // in search order: unchanged, left-right, top-bottom, both ways

// Full comparisons that may fail before the probe moves on: few enough that
// a poor probe costs little, enough that a chance agreement does not move it.
constexpr int32_t PROBE_MISSES = 8;

const int32_t IMAGE_FLAGS[SEARCH_IMAGES] = {0, MAP_HFLIP, MAP_VFLIP, MAP_HFLIP | MAP_VFLIP};

struct search_images {
    uint64_t word[SEARCH_IMAGES][TILE_WORDS];
};

inline uint64_t tile_word(const unsigned char* tile, int word)
{
    uint64_t value;
    std::memcpy(&value, tile + 8 * word, 8);
    return value;
}

// The flags of the first image, in search order, that equals the stored tile
// in all 32 bytes, or TILE_NO_MATCH.
int32_t full_match(const unsigned char* stored, const search_images* images)
{
    for (int k = 0; k < SEARCH_IMAGES; ++k) {
        if (std::memcmp(stored, images->word[k], COLOR_TILE_BYTES) == 0) {
            return IMAGE_FLAGS[k];
        }
    }
    return TILE_NO_MATCH;
}

} // namespace

int32_t find_tile_match(const tile_store* store, int32_t candidate_slot)
{
    if (candidate_slot <= 0) {
        return TILE_NO_MATCH;
    }
    unsigned char image_bytes[SEARCH_IMAGES][COLOR_TILE_BYTES];
    std::memcpy(image_bytes[0], store->slots[candidate_slot].bytes, COLOR_TILE_BYTES);
    mirror_left_right(image_bytes[0], image_bytes[1]);
    mirror_top_bottom(image_bytes[0], image_bytes[2]);
    mirror_top_bottom(image_bytes[1], image_bytes[3]);
    search_images images;
    std::memcpy(images.word, image_bytes, sizeof images.word);

    // The probe starts at the top rows; after PROBE_MISSES it tries the
    // bottom rows, then the rows above them.
    int32_t slot = 0;
    for (int probe = 0; slot < candidate_slot; probe = (probe + TILE_WORDS - 1) % TILE_WORDS) {
        const uint64_t unchanged = images.word[0][probe];
        const uint64_t left_right = images.word[1][probe];
        const uint64_t top_bottom = images.word[2][probe];
        const uint64_t both_ways = images.word[3][probe];
        int32_t misses = 0;
        for (; slot < candidate_slot; ++slot) {
            const uint64_t word = tile_word(store->slots[slot].bytes, probe);
            if (word == unchanged || word == left_right || word == top_bottom || word == both_ways) {
                int32_t flags = full_match(store->slots[slot].bytes, &images);
                if (flags != TILE_NO_MATCH) {
                    return slot | flags;
                }
                if (++misses == PROBE_MISSES) {
                    ++slot;
                    break;
                }
            }
        }
    }
    return TILE_NO_MATCH;
}
