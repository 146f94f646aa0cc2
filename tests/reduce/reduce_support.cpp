/*
 * Runs one reduction from plain vectors and options, then lets a test look at the outcome through
 * its own arithmetic. run_reduce fills a request, gives the result pointers into the vectors of
 * the same reduced struct and returns it. The other functions go from a tile's palette and a
 * pixel's index to a 12-bit colour, and measure that colour with the C library's pow and cbrt. A
 * run can be read as a drawing only after its status says the reduction was done.
 */
#include "reduce_support.h"

#include "reduce/reduce_workspace.h"

#include <cmath>
#include <memory>

reduced run_reduce(const std::vector<reduce_tile>& tiles, const reduce_options& options)
{
    reduced run{};
    // 0xEE is 238, beyond any palette number or index, so an entry that the reduction left
    // unwritten stands out.
    run.palette_of.assign(tiles.size(), 0xEE);
    run.indices.assign(tiles.size() * REDUCE_TILE_PIXELS, 0xEE);
    reduce_request request{};
    request.tiles = tiles.data();
    request.tile_count = static_cast<int32_t>(tiles.size());
    request.most_palettes = options.palettes;
    request.capacity = options.capacity;
    request.colour_zero = options.colour_zero;
    request.zero_is_visible = options.zero_is_visible;
    request.effort = options.effort;
    request.dither = options.dither;
    request.dither_weight = options.dither_weight;
    request.choose_greys = options.choose_greys;
    // The pointer stays null for an empty vector, which is how the request says that each tile
    // counts once; data() of an empty vector need not be null.
    if (!options.weights.empty()) {
        request.tile_weights = options.weights.data();
    }
    if (!options.candidates.empty()) {
        request.candidates = options.candidates.data();
        request.candidate_count = static_cast<int32_t>(options.candidates.size());
    }
    run.result.tile_palette = run.palette_of.data();
    // Views the flat vector as rows of REDUCE_TILE_PIXELS bytes, so [tile][pixel] is the byte at
    // tile * REDUCE_TILE_PIXELS + pixel. The pointers outlive the return because returning the
    // struct moves the vectors' buffers at most; a copy of it would still point into the
    // original's.
    run.result.tile_indices = reinterpret_cast<uint8_t(*)[REDUCE_TILE_PIXELS]>(run.indices.data());
    // A new workspace for every call, so no run can depend on what an earlier one left behind.
    auto space = std::make_unique<reduce_workspace>();
    reduce_tiles(&request, space.get(), &run.result);
    return run;
}

uint16_t shown_colour(const reduced& run, int32_t tile, int32_t pixel)
{
    return run.result.palette[run.palette_of[tile]][run.indices[size_t(tile) * REDUCE_TILE_PIXELS + pixel]];
}

namespace {

struct plain_lab {
    double l, a, b;
};

double to_linear(double c)
{
    c /= 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

plain_lab plain_oklab(double red, double green, double blue)
{
    const double r = to_linear(red);
    const double g = to_linear(green);
    const double b = to_linear(blue);
    const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    return plain_lab{0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
                     1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
                     0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

} // namespace

// Transparent pixels add no distance but still count in the divisor: one tile with 32 transparent
// pixels and 32 at distance 0.02 gives 100 * 0.64 / 64 = 1.0.
double drawn_distance_100(const reduced& run, const std::vector<reduce_tile>& tiles)
{
    double sum = 0.0;
    for (size_t tile = 0; tile < tiles.size(); ++tile) {
        for (int32_t pixel = 0; pixel < REDUCE_TILE_PIXELS; ++pixel) {
            const reduce_pixel& p = tiles[tile].pixel[pixel];
            if (p.a == 0) {
                continue;
            }
            const uint16_t value = shown_colour(run, static_cast<int32_t>(tile), pixel);
            const plain_lab x = plain_oklab(p.r, p.g, p.b);
            // Times 17 spreads a 4-bit channel over 0 to 255: 0xF80 becomes 255, 136, 0.
            const plain_lab y = plain_oklab(((value >> 8) & 15) * 17.0, ((value >> 4) & 15) * 17.0, (value & 15) * 17.0);
            sum += std::sqrt((x.l - y.l) * (x.l - y.l) + (x.a - y.a) * (x.a - y.a) + (x.b - y.b) * (x.b - y.b));
        }
    }
    return tiles.empty() ? 0.0 : 100.0 * sum / (double(tiles.size()) * REDUCE_TILE_PIXELS);
}

double plain_distance(const reduce_pixel& pixel, uint16_t value)
{
    const plain_lab x = plain_oklab(pixel.r, pixel.g, pixel.b);
    const plain_lab y = plain_oklab(((value >> 8) & 15) * 17.0, ((value >> 4) & 15) * 17.0, (value & 15) * 17.0);
    return std::sqrt((x.l - y.l) * (x.l - y.l) + (x.a - y.a) * (x.a - y.a) + (x.b - y.b) * (x.b - y.b));
}

// Each pixel is fetched from its mirrored place, so with way 1 column 0 reads column 7. Mirroring
// twice the same way gives the tile back.
reduce_tile mirrored(const reduce_tile& tile, int32_t way)
{
    reduce_tile out;
    for (int32_t y = 0; y < 8; ++y) {
        for (int32_t x = 0; x < 8; ++x) {
            const int32_t sx = (way & 1) ? 7 - x : x;
            const int32_t sy = (way & 2) ? 7 - y : y;
            out.pixel[y * 8 + x] = tile.pixel[sy * 8 + sx];
        }
    }
    return out;
}

uint64_t result_digest(const reduced& run)
{
    uint64_t hash = 14695981039346656037ull;
    auto add = [&hash](uint32_t byte) { hash = (hash ^ byte) * 1099511628211ull; };
    // Takes in unused palettes and entries too. Each colour goes in low byte first, so the digest
    // doesn't depend on the machine's byte order.
    for (int32_t palette = 0; palette < REDUCE_MOST_PALETTES; ++palette) {
        for (int32_t entry = 0; entry <= REDUCE_MOST_COLOURS; ++entry) {
            add(run.result.palette[palette][entry] & 0xFF);
            add(run.result.palette[palette][entry] >> 8);
        }
    }
    for (uint8_t p : run.palette_of) {
        add(p);
    }
    for (uint8_t i : run.indices) {
        add(i);
    }
    return hash;
}
