// The colour reduction on truecolour 224 x 144 screens at the console's
// limits (16 palettes of 15 colours besides colour zero, no dithering):
// generated gradients and painted-like pictures, and photographs that a
// Debian package ships (python3-skimage's sample pictures), cut and scaled
// down here. Prints per picture the mean Oklab distance x 100, the RGB PSNR
// and the time of tilvex's reduction, and beside them a peer's: given its
// path in QUALETIZE, the benchmark runs it once in every colour space it
// offers and shows the run of least Oklab distance, its best PSNR over all
// spaces, and that run's time. Times are processor time (the peer's
// includes its start and its file reading and writing, and the shell that
// starts it), steadier than the clock on a busy machine.
//
//   reduce_bench [EFFORT]              effort 1-10 (default 3)
//   PHOTOS=DIR reduce_bench            where the photographs are (default
//                                      python3-skimage's data folder)
//   QUALETIZE=/path/to/qualetize reduce_bench
//   WORK=DIR                           where the peer's files go (default /tmp)
#include "reduce/oklab.h"
#include "reduce/reduce.h"
#include "reduce/reduce_workspace.h"

#include <spng.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// WIDTH and HEIGHT must stay multiples of 8, because run_tilvex cuts the picture into whole 8 x 8
// tiles: 28 columns by 18 rows, 504 tiles. WIDTH * 3 must also stay a multiple of 4 (672 here),
// since write_bmp24 writes its rows without padding.
constexpr int32_t WIDTH = 224;

// Processor time (user and system) of this process or of its finished
// children: steadier than the clock on a busy machine.
double cpu_seconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}
constexpr int32_t HEIGHT = 144;

// Rows run from the top down with three bytes per pixel in the order red, green, blue, so pixel
// (x, y) starts at (y * WIDTH + x) * 3.
struct picture {
    std::string name;
    std::vector<uint8_t> rgb; // WIDTH * HEIGHT * 3
};

// The range is tested before rounding, so the cast only sees 0 to 255: -3.0 gives 0, 254.6 gives
// 255 and 300.0 gives 255.
uint8_t clamp8(double v)
{
    return static_cast<uint8_t>(v < 0.0 ? 0 : v > 255.0 ? 255 : std::lround(v));
}

// Blends four random corner colours bilinearly and adds a sine ripple. The generator's raw output
// is used with a remainder, and the standard fixes that sequence, so one seed gives the same
// corners and wave everywhere; the library's distributions would not promise that.
picture gradient(const char* name, uint32_t seed)
{
    std::mt19937 random(seed);
    picture out{name, std::vector<uint8_t>(WIDTH * HEIGHT * 3)};
    double corner[4][3];
    for (auto& c : corner) {
        for (double& v : c) {
            v = random() % 256;
        }
    }
    // From 0.02 to 0.0695 radians per step, so one ripple is between about 314 and 90 pixels long
    // across a row.
    const double wave = 0.02 + (random() % 100) / 2000.0;
    for (int32_t y = 0; y < HEIGHT; ++y) {
        for (int32_t x = 0; x < WIDTH; ++x) {
            // Dividing by WIDTH - 1 makes u exactly 1 at the last column (223 / 223), so the
            // picture's edges reach the corner colours.
            const double u = x / (WIDTH - 1.0);
            const double v = y / (HEIGHT - 1.0);
            for (int32_t c = 0; c < 3; ++c) {
                const double top = corner[0][c] * (1 - u) + corner[1][c] * u;
                const double bottom = corner[2][c] * (1 - u) + corner[3][c] * u;
                // Adding c shifts each channel by one radian, so the ripple changes the hue and
                // not just the brightness. It can push the sum 24 beyond the range, which clamp8
                // cuts off.
                const double ripple = 24.0 * std::sin((x + 2 * y) * wave + c);
                out.rgb[(y * WIDTH + x) * 3 + c] = clamp8(top * (1 - v) + bottom * v + ripple);
            }
        }
    }
    return out;
}

// Painted-like: a sky gradient, then shaded blobs of a few hues with dark
// outlines and some noise, as a painted title screen.
picture painted(const char* name, uint32_t seed)
{
    // Every draw comes from this one generator, including one noise draw per shaded pixel.
    // Changing a blob's size, the outline's width or the order of the draws therefore changes all
    // the blobs after it, and figures from before and after can't be compared.
    std::mt19937 random(seed);
    picture out{name, std::vector<uint8_t>(WIDTH * HEIGHT * 3)};
    for (int32_t y = 0; y < HEIGHT; ++y) {
        for (int32_t x = 0; x < WIDTH; ++x) {
            uint8_t* p = &out.rgb[(y * WIDTH + x) * 3];
            // From the top row to the bottom one the sky goes from (60, 110, 200) to about (174,
            // 196, 157).
            p[0] = clamp8(60 + y * 0.8);
            p[1] = clamp8(110 + y * 0.6);
            p[2] = clamp8(200 - y * 0.3);
        }
    }
    // Later blobs paint over earlier ones, and a centre may lie at the border, so a blob can be
    // cut off by the picture's edge.
    for (int32_t blob = 0; blob < 14; ++blob) {
        const double cx = random() % WIDTH;
        const double cy = random() % HEIGHT;
        const double rx = 12 + random() % 50;
        const double ry = 10 + random() % 40;
        double hue[3];
        for (double& h : hue) {
            h = 40 + random() % 200;
        }
        for (int32_t y = 0; y < HEIGHT; ++y) {
            for (int32_t x = 0; x < WIDTH; ++x) {
                // Offsets are divided by the radii, so r is 1 on the ellipse's edge whatever its
                // shape. Beyond 1 the pixel is left as it was, and from 0.93 to 1 it becomes the
                // dark outline.
                const double dx = (x - cx) / rx;
                const double dy = (y - cy) / ry;
                const double r = std::sqrt(dx * dx + dy * dy);
                if (r > 1.0) {
                    continue;
                }
                uint8_t* p = &out.rgb[(y * WIDTH + x) * 3];
                if (r > 0.93) {
                    p[0] = 30;
                    p[1] = 20;
                    p[2] = 40;
                    continue;
                }
                // Light falls from the upper left: the factor is 0.85 at the centre, about 1.11 at
                // the brightest point inside the outline and about 0.59 at the opposite one.
                const double shade = 1.15 - 0.6 * (dx * 0.5 + dy * 0.8 + 1.0) / 2.0;
                // The remainder is unsigned, so it is made signed before 6 is taken away;
                // otherwise small values would wrap. The result, -6 to 6, is shared by the three
                // channels, so the noise changes brightness more than hue.
                const double noise = static_cast<int32_t>(random() % 13) - 6;
                for (int32_t c = 0; c < 3; ++c) {
                    p[c] = clamp8(hue[c] * shade + noise);
                }
            }
        }
    }
    return out;
}

// Gives four bytes per pixel whatever colour type the file has. The outputs count only when it
// returns true: a decode that fails after a good header has already resized rgba and set the width
// and height.
bool read_png(const std::string& path, std::vector<uint8_t>* rgba, uint32_t* width, uint32_t* height)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    spng_ctx* context = spng_ctx_new(0);
    spng_set_png_file(context, file);
    spng_ihdr header{};
    size_t size = 0;
    bool ok = spng_get_ihdr(context, &header) == 0 && spng_decoded_image_size(context, SPNG_FMT_RGBA8, &size) == 0;
    if (ok) {
        rgba->resize(size);
        ok = spng_decode_image(context, rgba->data(), size, SPNG_FMT_RGBA8, 0) == 0;
        *width = header.width;
        *height = header.height;
    }
    spng_ctx_free(context);
    std::fclose(file);
    return ok;
}

// The middle of a photograph at the screen's shape, averaged down to it.
bool photo(const std::string& dir, const char* file, picture* out)
{
    std::vector<uint8_t> rgba;
    uint32_t w = 0;
    uint32_t h = 0;
    if (!read_png(dir + "/" + file, &rgba, &w, &h)) {
        return false;
    }
    // The smaller ratio gives the largest area of the screen's shape that fits in the photograph.
    // For 512 x 512 it is 512 / 224 = 2.286, which takes the full width and the middle 329 rows,
    // starting at about row 91.
    double scale = std::min(w / double(WIDTH), h / double(HEIGHT));
    const double left = (w - WIDTH * scale) / 2.0;
    const double top = (h - HEIGHT * scale) / 2.0;
    out->name = file;
    out->rgb.assign(WIDTH * HEIGHT * 3, 0);
    for (int32_t y = 0; y < HEIGHT; ++y) {
        for (int32_t x = 0; x < WIDTH; ++x) {
            const int32_t x0 = static_cast<int32_t>(left + x * scale);
            const int32_t y0 = static_cast<int32_t>(top + y * scale);
            // The far edge is at least one pixel past the near one, so a photograph smaller than
            // the screen still gives each box a source pixel instead of an empty range.
            const int32_t x1 = std::max(x0 + 1, static_cast<int32_t>(left + (x + 1) * scale));
            const int32_t y1 = std::max(y0 + 1, static_cast<int32_t>(top + (y + 1) * scale));
            double sum[3] = {};
            int32_t n = 0;
            for (int32_t sy = y0; sy < y1 && sy < int32_t(h); ++sy) {
                for (int32_t sx = x0; sx < x1 && sx < int32_t(w); ++sx) {
                    for (int32_t c = 0; c < 3; ++c) {
                        sum[c] += rgba[(size_t(sy) * w + sx) * 4 + c];
                    }
                    ++n;
                }
            }
            for (int32_t c = 0; c < 3; ++c) {
                // If the box held no pixel, n is 0 and the divisor 1 makes the result black
                // instead of dividing by zero. Alpha is not looked at.
                out->rgb[(y * WIDTH + x) * 3 + c] = clamp8(sum[c] / std::max(n, 1));
            }
        }
    }
    return true;
}

// A lower distance100 and a higher psnr (in dB) are better. compare leaves seconds at 0, and its
// callers fill it in.
struct measure {
    double distance100;
    double psnr;
    double seconds;
};

// shown must hold WIDTH * HEIGHT * 3 bytes in the same layout as source. Both reductions are
// scored here, so their figures can be compared directly.
measure compare(const picture& source, const std::vector<uint8_t>& shown)
{
    double distance = 0.0;
    double squared = 0.0;
    for (int32_t at = 0; at < WIDTH * HEIGHT; ++at) {
        const uint8_t* s = &source.rgb[at * 3];
        const uint8_t* d = &shown[at * 3];
        const lab x = oklab_of_rgb8(s[0], s[1], s[2]);
        const lab y = oklab_of_rgb8(d[0], d[1], d[2]);
        // The root is taken per pixel, so the result is a mean of distances, not the root of a
        // mean square, which would weigh large errors more.
        distance += std::sqrt(lab_squared(x, y));
        for (int32_t c = 0; c < 3; ++c) {
            squared += double(s[c] - d[c]) * (s[c] - d[c]);
        }
    }
    const double mse = squared / (WIDTH * HEIGHT * 3.0);
    // A mean squared error of 65.025 gives 10 * log10(1000) = 30 dB. Identical pictures have an
    // error of 0, which can't be divided by, so 99 stands for them.
    return measure{100.0 * distance / (WIDTH * HEIGHT), mse > 0 ? 10.0 * std::log10(255.0 * 255.0 / mse) : 99.0, 0};
}

// Cuts the picture into tiles, reduces them, then turns palettes and indices back into RGB for
// compare. Only reduce_tiles is timed, not the conversions around it.
measure run_tilvex(const picture& source, int32_t effort, reduce_workspace* space)
{
    const int32_t columns = WIDTH / 8;
    const int32_t tiles = columns * (HEIGHT / 8);
    std::vector<reduce_tile> input(tiles);
    for (int32_t tile = 0; tile < tiles; ++tile) {
        for (int32_t pixel = 0; pixel < 64; ++pixel) {
            // Tiles are numbered row by row, and so are the pixels in them: tile 30, pixel 10 is x
            // = 2 * 8 + 2 = 18, y = 1 * 8 + 1 = 9. The loop after the reduction must use the same
            // mapping.
            const int32_t x = (tile % columns) * 8 + pixel % 8;
            const int32_t y = (tile / columns) * 8 + pixel / 8;
            const uint8_t* s = &source.rgb[(y * WIDTH + x) * 3];
            input[tile].pixel[pixel] = reduce_pixel{s[0], s[1], s[2], 255};
        }
    }
    std::vector<uint8_t> palette_of(tiles);
    std::vector<uint8_t> indices(size_t(tiles) * 64);
    reduce_request request{};
    request.tiles = input.data();
    request.tile_count = tiles;
    request.most_palettes = 16;
    request.capacity = 15;
    request.colour_zero = 0;
    request.zero_is_visible = false;
    request.effort = effort;
    request.dither = reduce_dither_none;
    reduce_result result{};
    result.tile_palette = palette_of.data();
    // The flat vector is viewed as rows of 64 indices, one row per tile. result only points into
    // palette_of and indices, so both must outlive its use.
    result.tile_indices = reinterpret_cast<uint8_t(*)[64]>(indices.data());
    const double start = cpu_seconds(RUSAGE_SELF);
    reduce_tiles(&request, space, &result);
    const double seconds = cpu_seconds(RUSAGE_SELF) - start;
    std::vector<uint8_t> shown(WIDTH * HEIGHT * 3);
    for (int32_t tile = 0; tile < tiles; ++tile) {
        for (int32_t pixel = 0; pixel < 64; ++pixel) {
            const int32_t x = (tile % columns) * 8 + pixel % 8;
            const int32_t y = (tile / columns) * 8 + pixel / 8;
            const uint16_t value = result.palette[palette_of[tile]][indices[size_t(tile) * 64 + pixel]];
            // A palette value holds red in bits 8 to 11, green in 4 to 7 and blue in 0 to 3. Times
            // 17 spreads 0 to 15 evenly over 0 to 255, so 0xA becomes 170.
            shown[(y * WIDTH + x) * 3 + 0] = static_cast<uint8_t>(((value >> 8) & 0xF) * 17);
            shown[(y * WIDTH + x) * 3 + 1] = static_cast<uint8_t>(((value >> 4) & 0xF) * 17);
            shown[(y * WIDTH + x) * 3 + 2] = static_cast<uint8_t>((value & 0xF) * 17);
        }
    }
    measure m = compare(source, shown);
    m.seconds = seconds;
    return m;
}

// Writes the low byte first, as BMP wants, whatever the machine's byte order: 54 becomes the bytes
// 54, 0, 0, 0.
void put32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    for (int32_t k = 0; k < 4; ++k) {
        out[at + k] = static_cast<uint8_t>(v >> (8 * k));
    }
}

bool write_bmp24(const std::string& path, const picture& source)
{
    const uint32_t row = WIDTH * 3;
    std::vector<uint8_t> out(54 + row * HEIGHT, 0);
    // The pixels start at 54, after a 14-byte file header and a 40-byte info header. Fields not
    // set below stay 0, which for the compression field means plain pixels.
    out[0] = 'B';
    out[1] = 'M';
    put32(out, 2, static_cast<uint32_t>(out.size()));
    put32(out, 10, 54);
    put32(out, 14, 40);
    put32(out, 18, WIDTH);
    put32(out, 22, HEIGHT);
    out[26] = 1;
    out[28] = 24;
    for (int32_t y = 0; y < HEIGHT; ++y) {
        for (int32_t x = 0; x < WIDTH; ++x) {
            const uint8_t* s = &source.rgb[(y * WIDTH + x) * 3];
            // A positive height means the bottom row is stored first, so row 0 goes to the end of
            // the file. Pixels are stored blue, green, red.
            uint8_t* d = &out[54 + (HEIGHT - 1 - y) * row + x * 3];
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
        }
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool ok = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    // fclose stands first so that the file is closed even after a short write, and its result
    // counts because buffered bytes may only reach the disk then.
    return std::fclose(file) == 0 && ok;
}

uint32_t get32(const std::vector<uint8_t>& in, size_t at)
{
    // The top byte is widened before its shift, since 128 or more shifted by 24 would not fit an
    // int.
    return in[at] | in[at + 1] << 8 | in[at + 2] << 16 | uint32_t(in[at + 3]) << 24;
}

// The peer's 8-bit (or 24/32-bit) bitmap back as RGB.
bool read_bmp(const std::string& path, std::vector<uint8_t>* rgb)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    std::vector<uint8_t> in;
    uint8_t buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        in.insert(in.end(), buffer, buffer + got);
    }
    std::fclose(file);
    if (in.size() < 54 || in[0] != 'B') {
        return false;
    }
    const uint32_t offset = get32(in, 10);
    const uint32_t header = get32(in, 14);
    const int32_t w = static_cast<int32_t>(get32(in, 18));
    const int32_t h = static_cast<int32_t>(get32(in, 22));
    const int32_t bits = in[28] | in[29] << 8;
    // A negative height marks rows stored from the top down, so only its size is compared here;
    // its sign picks the row order below.
    if (w != WIDTH || std::abs(h) != HEIGHT) {
        return false;
    }
    // Rows are padded to whole 4-byte words: 224 bytes at 8 bits per pixel, 672 at 24 and 896 at
    // 32.
    const uint32_t row = ((w * bits + 31) / 32) * 4;
    rgb->assign(WIDTH * HEIGHT * 3, 0);
    for (int32_t y = 0; y < HEIGHT; ++y) {
        const size_t line = offset + size_t(h > 0 ? HEIGHT - 1 - y : y) * row;
        for (int32_t x = 0; x < WIDTH; ++x) {
            const uint8_t* p = nullptr;
            if (bits == 8) {
                // The colour table follows the info header, with four bytes per entry: with a
                // 40-byte header, index 3 is at 14 + 40 + 12 = 66. Its entries start blue, green,
                // red like the direct pixels, so one copy below serves both.
                p = &in[14 + header + in[line + x] * 4];
            } else {
                p = &in[line + x * (bits / 8)];
            }
            if (line + x * (bits / 8) >= in.size()) {
                return false;
            }
            (*rgb)[(y * WIDTH + x) * 3 + 0] = p[2];
            (*rgb)[(y * WIDTH + x) * 3 + 1] = p[1];
            (*rgb)[(y * WIDTH + x) * 3 + 2] = p[0];
        }
    }
    return true;
}

// best_psnr may come from another run than best, so the peer is credited with its strongest PSNR
// even when a different space wins on distance. space points at a string literal and needs no
// freeing.
struct peer_measure {
    measure best;        // the run of least distance
    const char* space;   // its colour space
    double best_psnr;    // the best PSNR of any run
};

// Returns false, with out untouched, if the input can't be written or no colour space gives a
// readable picture.
bool run_peer(const char* tool, const std::string& work, const picture& source, peer_measure* out)
{
    static const char* const SPACES[] = {"srgb",  "rgb-psy",  "ycbcr", "ycbcr-psy", "ycocg",
                                         "ycocg-psy", "cielab", "ictcp", "oklab"};
    const std::string in = work + "/reduce-bench-in.bmp";
    const std::string shown_path = work + "/reduce-bench-out.bmp";
    if (!write_bmp24(in, source)) {
        return false;
    }
    bool any = false;
    for (const char* space : SPACES) {
        // 16 colours with colour zero clear leave 15 to use, the same limit as run_tilvex's
        // capacity of 15. The quotes keep paths with spaces in one piece.
        const std::string command = std::string("\"") + tool + "\" \"" + in + "\" \"" + shown_path +
                                    "\" -npal:16 -cols:16 -rgba:4441 -col0isclear:y -dither:none -colspace:" +
                                    space + " >/dev/null 2>&1";
        // Without this, a run that ends with status 0 but writes nothing would be scored on the
        // picture of the run before it.
        std::remove(shown_path.c_str());
        // Children count only once they have been waited for, which std::system does before it
        // returns, so the difference is this run's time.
        const double start = cpu_seconds(RUSAGE_CHILDREN);
        const int status = std::system(command.c_str());
        const double seconds = cpu_seconds(RUSAGE_CHILDREN) - start;
        std::vector<uint8_t> shown;
        if (status != 0 || !read_bmp(shown_path, &shown)) {
            continue;
        }
        measure m = compare(source, shown);
        m.seconds = seconds;
        // The first good run is taken without comparing, because out starts at zero and no
        // distance could be lower than that.
        if (!any || m.distance100 < out->best.distance100) {
            out->best = m;
            out->space = space;
        }
        if (!any || m.psnr > out->best_psnr) {
            out->best_psnr = m.psnr;
        }
        any = true;
    }
    std::remove(in.c_str());
    std::remove(shown_path.c_str());
    return any;
}

} // namespace

int main(int argc, char** argv)
{
    const int32_t effort = argc > 1 ? std::atoi(argv[1]) : REDUCE_DEFAULT_EFFORT;
    const char* photos_env = std::getenv("PHOTOS");
    const std::string photos = photos_env ? photos_env : "/usr/lib/python3/dist-packages/skimage/data";
    const char* peer = std::getenv("QUALETIZE");
    const char* work_env = std::getenv("WORK");
    const std::string work = work_env ? work_env : "/tmp";

    std::vector<picture> pictures;
    pictures.push_back(gradient("gradient-1", 1));
    pictures.push_back(gradient("gradient-2", 2));
    pictures.push_back(painted("painted-1", 3));
    pictures.push_back(painted("painted-2", 4));
    for (const char* file : {"astronaut.png", "chelsea.png", "coffee.png", "motorcycle_left.png", "ihc.png"}) {
        picture p;
        if (photo(photos, file, &p)) {
            pictures.push_back(p);
        } else {
            std::printf("(no %s/%s: install python3-skimage for the photographs)\n", photos.c_str(), file);
        }
    }
    // One workspace serves every picture, so allocating it is outside the timed part.
    auto space = std::make_unique<reduce_workspace>();
    std::printf("reduce_bench: %dx%d, 16 palettes x 15 colours, no dithering, effort %d\n", WIDTH, HEIGHT, effort);
    std::printf("%-22s %9s %8s %9s | %9s %8s %9s %9s %-10s\n", "picture", "oklab*100", "PSNR", "ms", "peer okl",
                "PSNR", "best PSNR", "ms", "space");
    double our_time = 0.0;
    double peer_time = 0.0;
    int32_t wins = 0;
    int32_t psnr_ok = 0;
    int32_t peer_runs = 0;
    for (const picture& p : pictures) {
        const measure ours = run_tilvex(p, effort, space.get());
        our_time += ours.seconds;
        std::printf("%-22s %9.3f %8.3f %9.1f", p.name.c_str(), ours.distance100, ours.psnr, ours.seconds * 1000.0);
        peer_measure theirs{};
        // Without QUALETIZE, or when every run of the peer fails, the line ends after tilvex's
        // figures and the picture is left out of the peer's counts.
        if (peer != nullptr && run_peer(peer, work, p, &theirs)) {
            ++peer_runs;
            peer_time += theirs.best.seconds;
            // The comparisons add 0 or 1. An equal distance is not a win, while PSNR may fall up
            // to 0.25 dB short of the peer's best: 31.80 against 32.00 counts, 31.70 does not.
            wins += ours.distance100 < theirs.best.distance100;
            psnr_ok += ours.psnr >= theirs.best_psnr - 0.25;
            std::printf(" | %9.3f %8.3f %9.3f %9.1f %-10s", theirs.best.distance100, theirs.best.psnr, theirs.best_psnr,
                        theirs.best.seconds * 1000.0, theirs.space);
        }
        std::printf("\n");
    }
    std::printf("total: tilvex %.1f ms", our_time * 1000.0);
    if (peer_runs > 0) {
        std::printf(", peer %.1f ms (its best space's runs); lower distance on %d of %d, PSNR within 0.25 dB on %d of %d",
                    peer_time * 1000.0, wins, peer_runs, psnr_ok, peer_runs);
    } else {
        std::printf(" (set QUALETIZE to the peer's program for its figures)");
    }
    std::printf("\n");
    return 0;
}
