// The classes of a reduction: each tile in the first of its four images, the
// equal ones counted once, sorted by content so that the tiles' order
// decides nothing.
#include "reduce/reduce_workspace.h"

#include <algorithm>
#include <cstring>

namespace {

// Classes are compared byte by byte, so whatever cannot be seen has to become equal here. A pixel
// of (9, 9, 9, 0) becomes all zeros, and any alpha from 1 to 254 becomes 255.
reduce_pixel normal_pixel(reduce_pixel pixel)
{
    if (pixel.a == 0) {
        return reduce_pixel{0, 0, 0, 0};
    }
    pixel.a = 255;
    return pixel;
}

// `out` must not be `tile` itself, or mirrored reads would meet pixels already overwritten.
void image_of(const reduce_tile* tile, int32_t way, reduce_tile* out)
{
    for (int32_t pixel = 0; pixel < REDUCE_TILE_PIXELS; ++pixel) {
        out->pixel[pixel] = normal_pixel(tile->pixel[pixel_in_way(pixel, way)]);
    }
}

// The first of a tile's four images in byte order, and which it is.
void first_image(const reduce_tile* tile, reduce_tile* best, int32_t* best_way)
{
    image_of(tile, 0, best);
    *best_way = 0;
    for (int32_t way = 1; way < 4; ++way) {
        reduce_tile other;
        image_of(tile, way, &other);
        // Only a strictly smaller image replaces the best, so a tile that equals its own mirror
        // keeps the lowest way.
        if (std::memcmp(&other, best, sizeof other) < 0) {
            *best = other;
            *best_way = way;
        }
    }
}

// FNV-1a over the raw bytes, cut down to a chain number. Equal images share a chain, but a shared
// chain does not mean equal images.
uint32_t hash_of(const reduce_tile* tile)
{
    uint32_t hash = 2166136261u;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(tile);
    for (size_t at = 0; at < sizeof *tile; ++at) {
        hash = (hash ^ bytes[at]) * 16777619u;
    }
    return hash % REDUCE_HASH_HEADS;
}

// Chains link class numbers through hash_next and end at -1. The memcmp settles collisions, and -1
// comes back when no class has this image.
int32_t find_class(const reduce_tile* image, uint32_t hash, const reduce_workspace* space)
{
    for (int32_t at = space->hash_head[hash]; at >= 0; at = space->hash_next[at]) {
        if (std::memcmp(&space->image[at], image, sizeof *image) == 0) {
            return at;
        }
    }
    return -1;
}

// Lists the class's distinct opaque colours in order of first appearance. The image and weight
// must already stand at `number`, and the linear table must be filled.
void find_colours(int32_t number, reduce_workspace* space)
{
    const reduce_tile& image = space->image[number];
    int32_t count = 0;
    uint32_t seen[REDUCE_TILE_PIXELS];
    space->opaque_weight[number] = 0;
    for (int32_t pixel = 0; pixel < REDUCE_TILE_PIXELS; ++pixel) {
        const reduce_pixel p = image.pixel[pixel];
        if (p.a == 0) {
            space->pixel_colour[number][pixel] = REDUCE_TRANSPARENT;
            continue;
        }
        // Counts pixels times tiles: 10 opaque pixels in a class of weight 3 give 30.
        space->opaque_weight[number] += space->weight[number];
        const uint32_t key = uint32_t{p.r} << 16 | uint32_t{p.g} << 8 | p.b;
        int32_t found = 0;
        // At most one new colour comes from each pixel, so `count` cannot outgrow `seen`.
        while (found < count && seen[found] != key) {
            ++found;
        }
        if (found == count) {
            seen[count] = key;
            space->colour[number][count] = oklab_of_linear(space->linear[p.r], space->linear[p.g], space->linear[p.b]);
            space->colour_weight[number][count] = 0;
            ++count;
        }
        space->colour_weight[number][found] += space->weight[number];
        space->pixel_colour[number][pixel] = static_cast<uint8_t>(found);
    }
    space->colour_count[number] = count;
    // The single-precision copies are written at full width, with zero weight in the unused
    // places, so nothing stays from an earlier use of the workspace.
    for (int32_t colour = 0; colour < REDUCE_TILE_PIXELS; ++colour) {
        const bool used = colour < count;
        space->colour_l[number][colour] = used ? static_cast<float>(space->colour[number][colour].l) : 0.0f;
        space->colour_a[number][colour] = used ? static_cast<float>(space->colour[number][colour].a) : 0.0f;
        space->colour_b[number][colour] = used ? static_cast<float>(space->colour[number][colour].b) : 0.0f;
        space->colour_w[number][colour] = used ? static_cast<float>(space->colour_weight[number][colour]) : 0.0f;
    }
}

} // namespace

// Bit 0 of `way` mirrors x and bit 1 mirrors y: pixel 10 (x 2, y 1) goes to 13 in way 1 and to 53
// in way 3. Each way undoes itself, so the same call maps in both directions.
int32_t pixel_in_way(int32_t pixel, int32_t way)
{
    int32_t x = pixel % 8;
    int32_t y = pixel / 8;
    if (way & 1) {
        x = 7 - x;
    }
    if (way & 2) {
        y = 7 - y;
    }
    return y * 8 + x;
}

void fill_colour_tables(reduce_workspace* space)
{
    for (int32_t value = 0; value < 256; ++value) {
        space->linear[value] = linear_of_srgb8(value);
    }
    // Multiplying by 17 spreads 0-15 over 0-255: level 8 is 136, level 15 is 255. The grid below
    // is indexed by 0xRGB and needs these levels first.
    for (int32_t level = 0; level < 16; ++level) {
        space->level_linear[level] = space->linear[level * 17];
    }
    for (int32_t value = 0; value < 4096; ++value) {
        space->grid[value] = oklab_of_linear(space->level_linear[value >> 8], space->level_linear[(value >> 4) & 0xF],
                                             space->level_linear[value & 0xF]);
    }
}

bool build_classes(const reduce_request* request, reduce_workspace* space)
{
    std::fill(space->hash_head, space->hash_head + REDUCE_HASH_HEADS, -1);
    space->class_count = 0;
    for (int32_t tile = 0; tile < request->tile_count; ++tile) {
        reduce_tile image;
        int32_t way = 0;
        first_image(&request->tiles[tile], &image, &way);
        const uint32_t hash = hash_of(&image);
        const int32_t found = find_class(&image, hash, space);
        const int32_t weight = request->tile_weights != nullptr ? request->tile_weights[tile] : 1;
        if (found >= 0) {
            space->weight[found] += weight;
            continue;
        }
        // Checked only after the lookup, so a full table still takes further copies of known
        // images and fails only on a new one.
        if (space->class_count == REDUCE_MOST_CLASSES) {
            return false;
        }
        const int32_t added = space->class_count++;
        space->image[added] = image;
        space->weight[added] = weight;
        space->hash_next[added] = space->hash_head[hash];
        space->hash_head[hash] = added;
    }
    // Sort by content; equal images are one class, so the order is total.
    const int32_t count = space->class_count;
    for (int32_t at = 0; at < count; ++at) {
        space->order[at] = at;
    }
    // Only the numbers are sorted: afterwards order[at] is the old place of the class that belongs
    // at `at`.
    std::sort(space->order, space->order + count, [space](int32_t x, int32_t y) {
        return std::memcmp(&space->image[x], &space->image[y], sizeof(reduce_tile)) < 0;
    });
    // Weights into sorted places through the pooled scratch, images in place.
    for (int32_t at = 0; at < count; ++at) {
        space->pooled_order[at] = space->weight[space->order[at]];
    }
    for (int32_t at = 0; at < count; ++at) {
        space->weight[at] = space->pooled_order[at];
    }
    // The images: cycle-follow the permutation in place.
    for (int32_t start = 0; start < count; ++start) {
        if (space->order[start] < 0) {
            continue;
        }
        // With order {2, 0, 1}, image 0 is held, place 0 takes image 2, place 2 takes image 1, and
        // place 1 takes the held one. Each place visited is marked -1, which uses up `order`.
        reduce_tile held = space->image[start];
        int32_t at = start;
        while (true) {
            const int32_t from = space->order[at];
            space->order[at] = -1;
            if (from == start) {
                space->image[at] = held;
                break;
            }
            space->image[at] = space->image[from];
            at = from;
        }
    }
    // The chains still hold numbers from before the sort, so they are built again. The colours are
    // found here because images and weights have now reached their final places.
    std::fill(space->hash_head, space->hash_head + REDUCE_HASH_HEADS, -1);
    for (int32_t at = 0; at < count; ++at) {
        const uint32_t hash = hash_of(&space->image[at]);
        space->hash_next[at] = space->hash_head[hash];
        space->hash_head[hash] = at;
        find_colours(at, space);
    }
    return true;
}

// Works only after build_classes has rebuilt the chains. `way` tells which mirroring turned the
// tile into its class's image, and `found` is -1 for an image that is in no class.
void class_of_tile(const reduce_tile* tile, const reduce_workspace* space, int32_t* found, int32_t* way)
{
    reduce_tile image;
    first_image(tile, &image, way);
    *found = find_class(&image, hash_of(&image), space);
}
