// Each class drawn with its group's palette: the nearest colour, or an
// ordered (8 x 8 Bayer matrix, placed on the tile) or Floyd-Steinberg
// (within the tile) dither in Oklab. Both look only at the tile itself, so
// equal tiles stay equal; then the measures of the drawing against the input.
#include "reduce/reduce_workspace.h"

#include <cmath>

namespace {

// The Bayer matrix of 8 x 8: each cell's rank 0-63.
constexpr uint8_t BAYER[64] = {
    0,  32, 8,  40, 2,  34, 10, 42, 48, 16, 56, 24, 50, 18, 58, 26, 12, 44, 4,  36, 14, 46,
    6,  38, 60, 28, 52, 20, 62, 30, 54, 22, 3,  35, 11, 43, 1,  33, 9,  41, 51, 19, 59, 27,
    49, 17, 57, 25, 15, 47, 7,  39, 13, 45, 5,  37, 63, 31, 55, 23, 61, 29, 53, 21,
};

// The index (0 colour zero, 1 up the palette's entries) nearest a colour;
// `skip` an index not to take (-1 none).
int32_t nearest_index(const reduce_request* request, const search_palette* palette, const lab& colour,
                      const reduce_workspace* space, int32_t skip)
{
    // Ties go to the lower index, since only a strictly smaller distance wins. The result is -1
    // when no index may be taken, as with one entry, an invisible colour zero and `skip` at 1.
    int32_t best = -1;
    double best_squared = 1e300;
    if (request->zero_is_visible && skip != 0) {
        best = 0;
        best_squared = lab_squared(space->grid[request->colour_zero], colour);
    }
    for (int32_t entry = 0; entry < palette->count; ++entry) {
        if (entry + 1 == skip) {
            continue;
        }
        const double d = lab_squared(palette->colour[entry], colour);
        if (d < best_squared) {
            best_squared = d;
            best = entry + 1;
        }
    }
    return best;
}

// Index 0 is colour zero and index 1 reads entry 0 of the palette. An index of -1 must be caught
// before this call.
lab colour_of_index(const reduce_request* request, const search_palette* palette, int32_t index,
                    const reduce_workspace* space)
{
    return index == 0 ? space->grid[request->colour_zero] : palette->colour[index - 1];
}

uint16_t value_of_index(const reduce_request* request, const search_palette* palette, int32_t index)
{
    return index == 0 ? request->colour_zero : palette->value[index - 1];
}

// Needs the class's group and that group's palette settled. It writes the indices first and then
// measures them.
void render_class(const reduce_request* request, int32_t number, reduce_workspace* space)
{
    const search_palette* palette = &space->palette[space->group_of[number]];
    uint8_t* out = space->class_indices[number];
    const double weight = request->dither_weight / 100.0;
    // Starts at zero for each class, so no error crosses from one tile into another.
    lab carried[REDUCE_TILE_PIXELS];
    for (int32_t pixel = 0; pixel < REDUCE_TILE_PIXELS; ++pixel) {
        carried[pixel] = lab{0.0, 0.0, 0.0};
    }
    for (int32_t pixel = 0; pixel < REDUCE_TILE_PIXELS; ++pixel) {
        const uint8_t colour = space->pixel_colour[number][pixel];
        // Error carried to a transparent pixel ends there, as the pixel neither shows it nor
        // passes it on.
        if (colour == REDUCE_TRANSPARENT || palette->count == 0) {
            out[pixel] = 0;
            continue;
        }
        const lab& p = space->colour[number][colour];
        if (request->dither == reduce_dither_floyd) {
            const lab wanted{p.l + carried[pixel].l, p.a + carried[pixel].a, p.b + carried[pixel].b};
            const int32_t index = nearest_index(request, palette, wanted, space, -1);
            out[pixel] = static_cast<uint8_t>(index);
            const lab shown = colour_of_index(request, palette, index, space);
            // The weight scales what is handed on: at a dither_weight of 50, half of the error is
            // spread and the rest is dropped.
            const lab error{(wanted.l - shown.l) * weight, (wanted.a - shown.a) * weight,
                            (wanted.b - shown.b) * weight};
            const int32_t x = pixel % 8;
            const int32_t y = pixel / 8;
            // The shares add up to 16/16 and go only to pixels later in row order, so a pixel's
            // carried error is complete when its turn comes.
            const struct {
                int32_t dx, dy;
                double share;
            } spread[4] = {{1, 0, 7.0 / 16.0}, {-1, 1, 3.0 / 16.0}, {0, 1, 5.0 / 16.0}, {1, 1, 1.0 / 16.0}};
            for (const auto& s : spread) {
                const int32_t nx = x + s.dx;
                const int32_t ny = y + s.dy;
                // Shares that fall off the tile are lost, not given to the other neighbours; pixel
                // 63 passes on nothing. `ny` needs no lower check because dy is never negative.
                if (nx < 0 || nx > 7 || ny > 7) {
                    continue;
                }
                lab& c = carried[ny * 8 + nx];
                c.l += error.l * s.share;
                c.a += error.a * s.share;
                c.b += error.b * s.share;
            }
            continue;
        }
        const int32_t first = nearest_index(request, palette, p, space, -1);
        out[pixel] = static_cast<uint8_t>(first);
        // An ordered dither of weight 0 comes down to the plain nearest colour.
        if (request->dither != reduce_dither_ordered || weight <= 0.0) {
            continue;
        }
        // The second colour lies across the pixel from the first; the pixel
        // takes it on the cells of the matrix that its share of the way
        // between them covers.
        const lab c1 = colour_of_index(request, palette, first, space);
        // Mirrors the first colour through the pixel's own: with p.l at 0.5 and c1.l at 0.4, the
        // search is made around 0.6.
        const lab beyond{2.0 * p.l - c1.l, 2.0 * p.a - c1.a, 2.0 * p.b - c1.b};
        const int32_t second = nearest_index(request, palette, beyond, space, first);
        if (second < 0) {
            continue;
        }
        const lab c2 = colour_of_index(request, palette, second, space);
        const lab span{c2.l - c1.l, c2.a - c1.a, c2.b - c1.b};
        const double length = span.l * span.l + span.a * span.a + span.b * span.b;
        // Two indices can show the same colour, and the division below would then be by zero.
        if (length <= 0.0) {
            continue;
        }
        // The pixel's place along the line from the first colour to the second, clamped to 0-1.
        // Lightness of 0.4, 0.5 and 0.8 for first, pixel and second, with a and b equal, gives a
        // share of 0.25.
        double share = ((p.l - c1.l) * span.l + (p.a - c1.a) * span.a + (p.b - c1.b) * span.b) / length;
        share = share < 0.0 ? 0.0 : share > 1.0 ? 1.0 : share;
        // A share of 0.25 at full weight passes ranks 0 to 15, so 16 of the 64 cells take the
        // second colour. The added half keeps a share of 0 from passing any cell and lets a share
        // of 1 pass all of them.
        if ((BAYER[pixel] + 0.5) / 64.0 < share * weight) {
            out[pixel] = static_cast<uint8_t>(second);
        }
    }
    // The measures.
    double distance = 0.0;
    // Both sums compare with the input colour, not with the one shifted by carried error.
    // Transparent pixels add nothing.
    double rgb = 0.0;
    for (int32_t pixel = 0; pixel < REDUCE_TILE_PIXELS; ++pixel) {
        const uint8_t colour = space->pixel_colour[number][pixel];
        if (colour == REDUCE_TRANSPARENT) {
            continue;
        }
        const lab shown = colour_of_index(request, palette, out[pixel], space);
        distance += std::sqrt(lab_squared(shown, space->colour[number][colour]));
        const uint16_t value = value_of_index(request, palette, out[pixel]);
        const reduce_pixel& source = space->image[number].pixel[pixel];
        // The palette's 4-bit channels are brought to the source's 8 bits by 17, so 0x8 compares
        // as 136.
        const double dr = ((value >> 8) & 0xF) * 17 - source.r;
        const double dg = ((value >> 4) & 0xF) * 17 - source.g;
        const double db = (value & 0xF) * 17 - source.b;
        rgb += dr * dr + dg * dg + db * db;
    }
    // These are the sums for one drawing of the class; reduce_tiles multiplies them by the class's
    // weight.
    space->class_distance[number] = distance;
    space->class_rgb_squared[number] = rgb;
}

} // namespace

void render_classes(const reduce_request* request, reduce_workspace* space)
{
    for (int32_t number = 0; number < space->class_count; ++number) {
        render_class(request, number, space);
    }
}
