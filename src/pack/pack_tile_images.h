// The bookkeeping of the distinct colour tiles that both ways of reading a
// picture share (a tile of 16-bit values, or of packed indices): an image's
// position value, a new tile's slot, and the hash chains of the images.
#pragma once

#include "pack/pack_memory.h"

#include <cstdint>

// The position value of image `image` (tile * 4 + way: 0 as it is, 1
// mirrored left-right, 2 top-bottom, 3 both): its tile, one use more, and
// the flips that show it so.
// Inline: every tile position of a picture takes one of these.
inline int32_t position_of_image(colour_tiles* store, int32_t image)
{
    store->uses[image / 4] += 1;
    const int32_t way = image % 4;
    return image / 4 | ((way & 1) ? POSITION_HFLIP : 0) | ((way & 2) ? POSITION_VFLIP : 0);
}

// A new distinct tile's number, first used at `where`; -1 when the store
// holds PACK_MOST_COLOUR_TILES already. The caller keeps its images.
inline int32_t claim_colour_tile(colour_tiles* store, const tile_place* where)
{
    if (store->count >= PACK_MOST_COLOUR_TILES) {
        return -1;
    }
    const int32_t added = store->count++;
    store->uses[added] = 1;
    store->first[added] = *where;
    return added;
}

// Links image `image` into the chain of `hash`.
inline void link_image(colour_tiles* store, int32_t image, uint32_t hash)
{
    store->hash_next[image] = store->hash_head[hash];
    store->hash_head[hash] = image;
}
