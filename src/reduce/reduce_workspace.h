// The reduction's memory: the distinct tiles (classes), their distinct
// colours in Oklab, the groups of classes that share a palette and the
// palettes. One record, allocated by the caller, bounded by
// REDUCE_MOST_CLASSES; nothing of it outlives a reduce_tiles call.
#pragma once

#include "reduce/oklab.h"
#include "reduce/reduce.h"

#include <cstdint>

constexpr int32_t REDUCE_HASH_HEADS = 8192;
constexpr uint8_t REDUCE_TRANSPARENT = 255; // pixel_colour of an alpha-0 pixel
constexpr int32_t REDUCE_NO_GROUP = -1;

// One palette while it is searched: its colours besides colour zero.
struct search_palette {
    int32_t count;                       // entries in use, 0 to capacity
    uint16_t value[REDUCE_MOST_COLOURS]; // 12-bit colours
    lab colour[REDUCE_MOST_COLOURS];     // their Oklab
};

// A palette's colours in single precision, one lane each, for the many
// distances of regrouping: lanes past the entries far away; lane 15 colour
// zero where opaque pixels may take it.
constexpr int32_t LANES = 16;
constexpr float FAR_AWAY = 1.0e6f;
struct palette_lanes {
    float l[LANES], a[LANES], b[LANES];
};

struct reduce_workspace {
    // Oklab of every 12-bit colour, and the linear light of the 16 levels of a channel.
    lab grid[4096];
    double level_linear[16];
    double linear[256]; // linear light of each 8-bit channel value

    // The classes: a tile in the first of its four images (as it is,
    // mirrored left-right, top-bottom, both) in byte order; alpha-0 pixels
    // read as all zero and other alphas as 255.
    int32_t class_count;
    reduce_tile image[REDUCE_MOST_CLASSES];
    int32_t weight[REDUCE_MOST_CLASSES]; // tiles of the class
    int32_t hash_head[REDUCE_HASH_HEADS];
    int32_t hash_next[REDUCE_MOST_CLASSES];
    int32_t order[REDUCE_MOST_CLASSES]; // sorting scratch; then class -> sorted number

    // Each class's distinct opaque colours in raster order of first use.
    int32_t colour_count[REDUCE_MOST_CLASSES];
    lab colour[REDUCE_MOST_CLASSES][REDUCE_TILE_PIXELS];
    int32_t colour_weight[REDUCE_MOST_CLASSES][REDUCE_TILE_PIXELS]; // pixels of it times the class's weight
    uint8_t pixel_colour[REDUCE_MOST_CLASSES][REDUCE_TILE_PIXELS];  // pixel -> distinct colour, or REDUCE_TRANSPARENT
    int32_t opaque_weight[REDUCE_MOST_CLASSES];                     // opaque pixels times weight
    // The same colours and weights in single precision, one array an axis,
    // for the many distances of the search.
    float colour_l[REDUCE_MOST_CLASSES][REDUCE_TILE_PIXELS];
    float colour_a[REDUCE_MOST_CLASSES][REDUCE_TILE_PIXELS];
    float colour_b[REDUCE_MOST_CLASSES][REDUCE_TILE_PIXELS];
    float colour_w[REDUCE_MOST_CLASSES][REDUCE_TILE_PIXELS];

    // The search.
    int32_t group_count;
    int32_t group_of[REDUCE_MOST_CLASSES];
    double class_error[REDUCE_MOST_CLASSES]; // weighted distance sum with its group's palette
    search_palette palette[REDUCE_MOST_PALETTES];
    lab feature[REDUCE_MOST_CLASSES]; // a class's mean colour, for the first grouping
    // What regrouping knows from its last pass: each class's error with each
    // palette as it was then, less what the palette has moved since, is a
    // floor of its error now (no colour comes nearer than the entries moved);
    // a palette whose floor is above the best so far is not measured.
    double floor_error[REDUCE_MOST_CLASSES][REDUCE_MOST_PALETTES];
    search_palette last_seen[REDUCE_MOST_PALETTES]; // count -1: nothing known
    // The search from the other start, while the second is tried.
    int32_t kept_group_count;
    int32_t kept_group_of[REDUCE_MOST_CLASSES];
    search_palette kept_palette[REDUCE_MOST_PALETTES];

    // A group's pooled colours (class, colour) and their nearest entry.
    int32_t pooled_count;
    int32_t pooled_class[REDUCE_MOST_CLASSES * REDUCE_TILE_PIXELS];
    uint8_t pooled_colour[REDUCE_MOST_CLASSES * REDUCE_TILE_PIXELS];
    int8_t pooled_entry[REDUCE_MOST_CLASSES * REDUCE_TILE_PIXELS];
    int32_t pooled_order[REDUCE_MOST_CLASSES * REDUCE_TILE_PIXELS];
    float pooled_l[REDUCE_MOST_CLASSES * REDUCE_TILE_PIXELS];
    float pooled_a[REDUCE_MOST_CLASSES * REDUCE_TILE_PIXELS];
    float pooled_b[REDUCE_MOST_CLASSES * REDUCE_TILE_PIXELS];
    int32_t pooled_near[REDUCE_MOST_CLASSES * REDUCE_TILE_PIXELS];  // nearest lane
    float pooled_squared[REDUCE_MOST_CLASSES * REDUCE_TILE_PIXELS]; // its squared distance

    // The rendered indices of each class (its first image).
    uint8_t class_indices[REDUCE_MOST_CLASSES][REDUCE_TILE_PIXELS];
    double class_distance[REDUCE_MOST_CLASSES]; // unweighted, of the rendering
    double class_rgb_squared[REDUCE_MOST_CLASSES];

    // The restricted choice, when given, in Oklab.
    int32_t candidate_count;
    uint16_t candidate[REDUCE_MOST_CANDIDATES];
};

// The pieces of reduce_tiles, each in its own file.

// reduce_classes.cpp: the grid tables; the classes of the request's tiles,
// sorted; false when there are too many.
void fill_colour_tables(reduce_workspace* space);
bool build_classes(const reduce_request* request, reduce_workspace* space);
// The class and the image (0-3) of a tile, as build_classes found it.
void class_of_tile(const reduce_tile* tile, const reduce_workspace* space, int32_t* found, int32_t* way);
// Index `pixel` of `way`'s image of a tile: the same pixel in the first image.
int32_t pixel_in_way(int32_t pixel, int32_t way);

// palette_fit.cpp: one group's palette from its pooled colours.
void pool_group(int32_t group, reduce_workspace* space);
void fit_palette(const reduce_request* request, int32_t group, bool fresh, int32_t rounds, reduce_workspace* space);
void polish_palette(const reduce_request* request, int32_t group, int32_t rounds, reduce_workspace* space);
// The nearest 12-bit colour (or candidate) to an Oklab colour.
uint16_t snap_colour(const lab* colour, const reduce_workspace* space);
// A class's weighted distance sum with a palette; stops past `bound`.
void lanes_of_palette(const reduce_request* request, const search_palette* palette, const reduce_workspace* space,
                      palette_lanes* lanes);
double class_palette_error(int32_t class_number, const palette_lanes* lanes, double bound,
                           const reduce_workspace* space);

// reduce_greys.cpp: the `count` greys (of 16) that show every class's
// colours with the least weighted distance, as the candidates.
void choose_greys(int32_t count, reduce_workspace* space);

// reduce_render.cpp: every class's indices with its palette, dithered as asked.
void render_classes(const reduce_request* request, reduce_workspace* space);
