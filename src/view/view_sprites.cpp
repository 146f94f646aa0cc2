// The contact sheet: every cell the size of the box that holds every frame's
// sprites (from the pivot), 16 cells a row, one pixel between cells. An
// 8-bit indexed PNG: index 0 the backdrop (dark grey), 1 + 16 p + e entry e
// of sprite palette p (8 + p), and the pivot's mark in magenta, drawn where
// no sprite shows a pixel. Cells are drawn a row at a
// time: memory stays bounded by the console's formats.
#include "view/view_sprites.h"

#include "encode/native_tiles.h"
#include "encode/palette_decode.h"
#include "platform/output_file.h"
#include "platform/read_window.h"
#include "platform/signal_cleanup.h"
#include "view/output_format.h"
#include "view/png_output.h"
#include "view/view_messages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int32_t SPR_FILE_MOST = 65535;
constexpr int32_t SPRITE_TILES = 512;
constexpr int32_t CELLS_A_ROW = 16;
constexpr int32_t CELL_MOST = 128 + 128 + 8; // offsets -128..127 and a sprite's 8 pixels
// The widest row: a line of one pixel before the first cell and one after each, 16 x 265 + 1 =
// 4241.
constexpr int32_t SHEET_MOST_WIDTH = CELLS_A_ROW * (CELL_MOST + 1) + 1;
constexpr uint8_t BACKDROP = 0;
constexpr uint8_t PIVOT_MARK = 255;
constexpr int32_t PATH_BYTES = 512;

// The working memory of one sheet, more than a megabyte with the band, so run_sprite_view takes it
// from the heap in one piece and frees it on each way out. The limits above fix the array sizes;
// the checks in load and check_spr keep the indexes inside them.
struct sprite_view {
    unsigned char spr[SPR_FILE_MOST];
    int32_t spr_size;
    unsigned char gfx[SPRITE_TILES * NATIVE_TILE_MOST_BYTES];
    int32_t tile_count;
    unsigned char pal[16 * 32];
    int32_t palette_count;
    // Tiles in one packing whatever the mode: 4 bytes a row, two pixels a byte, the left one in
    // the high nibble. draw_cell reads these and not gfx.
    unsigned char packed[SPRITE_TILES][COLOR_TILE_BYTES];
    // One row of cells with its separator lines. Offsets of -128 to 127 give a box of at most 263
    // pixels, and the first row needs two lines more: 265, which is CELL_MOST + 1.
    unsigned char band[(CELL_MOST + 1) * SHEET_MOST_WIDTH];
    // Shared by the three loads, which is possible because each closes its file before the next
    // opens.
    unsigned char window[SPR_FILE_MOST];
    unsigned char output_buffer[256 * 1024];
    char path[PATH_BYTES];
};

// Little-endian: bytes 30 21 read as 0x2130. The caller makes sure that at + 1 is still inside the
// data.
int read_u16(const unsigned char* bytes, int32_t at)
{
    return bytes[at] | (bytes[at + 1] << 8);
}

// A whole file of at most `most` bytes into `into`; its size, or -1 after
// the error line.
int32_t load(sprite_view* view, const char* prefix, const char* suffix, unsigned char* into, int32_t most)
{
    // snprintf returns the length the whole name needs, so a result of PATH_BYTES or more means it
    // was cut. The longest name that passes has 511 characters, leaving one byte for the
    // terminating zero.
    const int length = std::snprintf(view->path, sizeof view->path, "%s%s", prefix, suffix);
    if (length < 0 || length >= PATH_BYTES) {
        report_sprite_fault("the name '%s%s' is too long", prefix, suffix);
        return -1;
    }
    read_window file;
    if (!window_open(&file, view->path, view->window, SPR_FILE_MOST)) {
        report_cant_open(view->path);
        return -1;
    }
    const int64_t size = window_length(&file);
    // Tested before the read, because `into` has room for `most` bytes. It also makes the
    // narrowing of the size to 32 bits lossless.
    if (size > most) {
        window_close(&file);
        report_sprite_fault("'%s' is %lld bytes: more than %d", view->path, static_cast<long long>(size),
                            static_cast<int>(most));
        return -1;
    }
    // An empty file loads as size 0 without a read; whether that is acceptable is left to the
    // checks that follow.
    const bool read = size == 0 || window_read_at(&file, 0, into, static_cast<int32_t>(size));
    window_close(&file);
    if (!read) {
        report_cant_read(view->path);
        return -1;
    }
    return static_cast<int32_t>(size);
}

// The .spr's frames (with mirrored ones) checked: every offset and record
// inside the file, every tile and palette in the files given.
bool check_spr(const view_options* options, sprite_view* view, int32_t* frames, int32_t* left, int32_t* top,
               int32_t* right, int32_t* bottom)
{
    const unsigned char* spr = view->spr;
    if (view->spr_size < 2) {
        report_sprite_fault("'%s.spr' is %d bytes: too short for its frame count", options->sprites_prefix,
                            static_cast<int>(view->spr_size));
        return false;
    }
    const int32_t count = read_u16(spr, 0);
    int32_t offsets = count;
    // The count does not say whether mirrored frames are present; the first offset does, when the
    // first record starts right behind a table of twice the length. With 3 frames the plain table
    // ends at byte 8 and the doubled one at 14, so a first offset of 14 means 6 offsets.
    if (count > 0 && view->spr_size >= 4 && read_u16(spr, 2) == 2 + 4 * count) {
        offsets = 2 * count; // the mirrored frames follow
    }
    if (2 + 2 * offsets > view->spr_size) {
        report_sprite_fault("'%s.spr' ends inside its %d offsets", options->sprites_prefix, static_cast<int>(offsets));
        return false;
    }
    *left = 0;
    *top = 0;
    *right = 1;
    *bottom = 1;
    // The box starts as the single pixel at the pivot and grows with each sprite. It therefore
    // contains the pivot even if no sprite covers it, and is 1 x 1 when there are no frames.
    for (int32_t f = 0; f < offsets; ++f) {
        const int32_t record = read_u16(spr, 2 + 2 * f);
        // The order matters: the record's offset is compared with the file size before its first
        // byte, the sprite count, is read. A record is that byte and 4 bytes a sprite.
        if (record >= view->spr_size || record + 1 + 4 * spr[record] > view->spr_size || spr[record] > 128) {
            report_sprite_fault("'%s.spr': frame %d's record at %d does not fit the file", options->sprites_prefix,
                                static_cast<int>(f), static_cast<int>(record));
            return false;
        }
        for (int32_t s = 0; s < spr[record]; ++s) {
            const int32_t at = record + 1 + 4 * s;
            const int32_t attr = read_u16(spr, at);
            // Bits 0-8 of the attribute are the console's tile and bits 9-11 its palette, counted
            // from 8. Taking off the bases gives indexes into the loaded files: 0x4205 is tile 5
            // and palette 9, so with bases 0 and 8 it uses tile 5 and palette 1 of the files.
            const int32_t tile = (attr & 511) - options->tile_base;
            const int32_t palette = ((attr >> 9) & 7) + 8 - options->palette_base;
            if (tile < 0 || tile >= view->tile_count) {
                report_sprite_fault("'%s.spr': frame %d shows tile %d, which '%s.gfx' does not hold (from "
                                    "--tile-base %d)",
                                    options->sprites_prefix, static_cast<int>(f), static_cast<int>(attr & 511),
                                    options->sprites_prefix, static_cast<int>(options->tile_base));
                return false;
            }
            if (palette < 0 || palette >= view->palette_count) {
                report_sprite_fault("'%s.spr': frame %d shows palette %d, which '%s.pal' does not hold (from "
                                    "--palette-base %d)",
                                    options->sprites_prefix, static_cast<int>(f),
                                    static_cast<int>(((attr >> 9) & 7) + 8), options->sprites_prefix,
                                    static_cast<int>(options->palette_base));
                return false;
            }
            // Signed offsets from the pivot, y stored before x: a byte of F8 is -8.
            const int32_t y = static_cast<int8_t>(spr[at + 2]);
            const int32_t x = static_cast<int8_t>(spr[at + 3]);
            *left = x < *left ? x : *left;
            *top = y < *top ? y : *top;
            *right = x + 8 > *right ? x + 8 : *right;
            *bottom = y + 8 > *bottom ? y + 8 : *bottom;
        }
    }
    *frames = offsets;
    return true;
}

// One cell: frame f drawn with its pivot at (px, py) of the cell's place in
// the band.
void draw_cell(const sprite_view* view, const view_options* options, int32_t frame, unsigned char* cell, int32_t stride,
               int32_t cell_w, int32_t cell_h, int32_t px, int32_t py)
{
    const unsigned char* spr = view->spr;
    // Nothing is checked again here: the offset, the record, and the tile and palette indexes
    // below rely on check_spr having accepted the whole file with the same options.
    const int32_t record = read_u16(spr, 2 + 2 * frame);
    // Drawn last entry first, so that the first entry shows on top where
    // sprites overlap (the console shows the lower-numbered sprite in front).
    for (int32_t s = spr[record] - 1; s >= 0; --s) {
        const int32_t at = record + 1 + 4 * s;
        const int32_t attr = read_u16(spr, at);
        const int32_t tile = (attr & 511) - options->tile_base;
        const int32_t palette = ((attr >> 9) & 7) + 8 - options->palette_base;
        const int32_t sy = static_cast<int8_t>(spr[at + 2]) + py;
        const int32_t sx = static_cast<int8_t>(spr[at + 3]) + px;
        for (int32_t y = 0; y < 8; ++y) {
            for (int32_t x = 0; x < 8; ++x) {
                // Bit 14 mirrors across and bit 15 mirrors down, by reading the tile from the
                // other end: mirrored across, x = 0 takes pixel 7, the low nibble of the row's
                // byte 3.
                const int32_t tx = (attr & 0x4000) ? 7 - x : x;
                const int32_t ty = (attr & 0x8000) ? 7 - y : y;
                const unsigned char byte = view->packed[tile][ty * 4 + tx / 2];
                const int32_t index = tx % 2 == 0 ? byte >> 4 : byte & 15;
                // Index 0 is transparent and leaves what is already drawn. The bounds hold anyway
                // for a pivot at (-left, -top), since the box was grown over every sprite of every
                // frame.
                if (index == 0 || sx + x < 0 || sy + y < 0 || sx + x >= cell_w || sy + y >= cell_h) {
                    continue;
                }
                // The 1 keeps clear of the backdrop: entry 3 of palette 1 is stored as 1 + 16 + 3
                // = 20.
                cell[(sy + y) * stride + sx + x] = static_cast<unsigned char>(1 + palette * 16 + index);
            }
        }
    }
    // The pivot: a cross of 2-pixel arms, drawn on the backdrop only, so
    // that every pixel of the frame shows as it is.
    for (int32_t d = -2; d <= 2; ++d) {
        // One point on each arm; at d = 0 both are the pivot itself, and the second finds the mark
        // already there.
        const int32_t points[2][2] = {{px + d, py}, {px, py + d}};
        for (const auto& point : points) {
            if (point[0] >= 0 && point[1] >= 0 && point[0] < cell_w && point[1] < cell_h) {
                unsigned char& pixel = cell[point[1] * stride + point[0]];
                if (pixel == BACKDROP) {
                    pixel = PIVOT_MARK;
                }
            }
        }
    }
}

int fail(sprite_view* view)
{
    std::free(view);
    return VIEW_FAILED;
}

} // namespace

// Loads and checks the three files, fixes the size of the sheet, then draws and writes it. The
// output is created after all these checks, so a bad input or output name ends the run before the
// picture is begun. Returns 0 or VIEW_FAILED.
int run_sprite_view(const view_options* options)
{
    sprite_view* view = static_cast<sprite_view*>(std::calloc(1, sizeof(sprite_view)));
    if (view == nullptr) {
        report_sprite_fault("not enough memory (%lld bytes)", static_cast<long long>(sizeof(sprite_view)));
        return VIEW_FAILED;
    }
    const char* prefix = options->sprites_prefix;
    if (options->mode == tile_mode_ws) {
        report_sprite_fault("--sprites draws the colour modes' files: %s, %s or %s",
                            mode_facts(tile_mode_wsc_packed).typed, mode_facts(tile_mode_wsc).typed,
                            mode_facts(tile_mode_wsc_2bpp).typed);
        return fail(view);
    }
    const int32_t tile_bytes = native_tile_bytes(options->mode);
    view->spr_size = load(view, prefix, ".spr", view->spr, SPR_FILE_MOST);
    // A failed load passes -1 down the chain: the later files are not opened, and the one error
    // line load has printed is the only one.
    const int32_t gfx_size = view->spr_size < 0 ? -1 : load(view, prefix, ".gfx", view->gfx, SPRITE_TILES * tile_bytes);
    const int32_t pal_size =
        gfx_size < 0 ? -1 : load(view, prefix, ".pal", view->pal, static_cast<int32_t>(sizeof view->pal));
    if (pal_size < 0) {
        return fail(view);
    }
    // Empty files pass, with counts of 0; check_spr then refuses the first sprite that needs a
    // tile or palette from them.
    if (gfx_size % tile_bytes != 0 || pal_size % 32 != 0) {
        report_sprite_fault("'%s.gfx' (%d bytes) or '%s.pal' (%d bytes) is not whole %d-byte tiles and 32-byte "
                            "palettes",
                            prefix, static_cast<int>(gfx_size), prefix, static_cast<int>(pal_size),
                            static_cast<int>(tile_bytes));
        return fail(view);
    }
    view->tile_count = gfx_size / tile_bytes;
    view->palette_count = pal_size / 32;
    for (int32_t t = 0; t < view->tile_count; ++t) {
        decode_native_tile(options->mode, view->gfx + t * tile_bytes, view->packed[t]);
    }
    int32_t frames = 0, left = 0, top = 0, right = 0, bottom = 0;
    if (!check_spr(options, view, &frames, &left, &top, &right, &bottom)) {
        return fail(view);
    }
    const int32_t cell_w = right - left;
    const int32_t cell_h = bottom - top;
    // Without frames the sheet is still one empty cell, 3 x 3 pixels with its lines, so the PNG
    // has a size. The rows round up: 20 frames make (20 + 15) / 16 = 2.
    const int32_t columns = frames < CELLS_A_ROW ? (frames > 0 ? frames : 1) : CELLS_A_ROW;
    const int32_t rows = frames > 0 ? (frames + columns - 1) / columns : 1;
    const uint32_t width = static_cast<uint32_t>(columns * (cell_w + 1) + 1);
    const uint32_t height = static_cast<uint32_t>(rows * (cell_h + 1) + 1);
    if (output_format_of(options->output_path) != output_png) {
        report_sprite_fault("--sprites writes a PNG: name the output '.png', not '%s'", options->output_path);
        return fail(view);
    }
    rgb_color colors[256] = {};
    colors[BACKDROP] = rgb_color{0x40, 0x40, 0x40};
    for (int32_t p = 0; p < view->palette_count && p < 8; ++p) {
        for (int32_t e = 0; e < 16; ++e) {
            colors[1 + p * 16 + e] = decode_color_word(palette_file_word(view->pal + p * 32, e));
        }
    }
    colors[PIVOT_MARK] = rgb_color{0xFF, 0x00, 0xFF};
    write_stream output;
    // The stream writes through a buffer inside `view`, so `view` must outlive it: it is freed
    // after the discard or the commit.
    if (!output_create(&output, options->output_path, view->output_buffer,
                       static_cast<int32_t>(sizeof view->output_buffer))) {
        report_cant_create(options->output_path);
        return fail(view);
    }
    png_output png = {};
    bool written = png_begin(&png, &output, width, height, 8, colors);
    // Rows of cells: the band holds one row of cells and the line under it.
    const int32_t stride = static_cast<int32_t>(width);
    for (int32_t row = 0; row < rows && written; ++row) {
        // The first band also carries the line above the cells. Over all bands the lines add up to
        // rows x (cell_h + 1) + 1, the height given to png_begin.
        const int32_t band_rows = row == 0 ? cell_h + 2 : cell_h + 1;
        // Cleared for each row of cells: the separators are simply backdrop left undrawn, and a
        // short last row would otherwise repeat cells of the row before.
        std::memset(view->band, BACKDROP, static_cast<size_t>(band_rows) * stride);
        const int32_t first_line = row == 0 ? 1 : 0;
        for (int32_t column = 0; column < columns; ++column) {
            const int32_t frame = row * columns + column;
            if (frame >= frames) {
                break;
            }
            // Past the top line in the first band, and past the left line and the earlier cells:
            // with cells 16 wide, column 2 starts at pixel 2 x 17 + 1 = 35.
            unsigned char* cell = view->band + first_line * stride + column * (cell_w + 1) + 1;
            draw_cell(view, options, frame, cell, stride, cell_w, cell_h, -left, -top);
        }
        for (int32_t line = 0; line < band_rows && written; ++line) {
            written = png_put_row(&png, view->band + line * stride, stride);
        }
    }
    png_end(&png);
    // After a failed row output_finish is skipped and the stream is discarded at once.
    if (!written || !output_finish(&output)) {
        output_discard(&output);
        report_cant_write(options->output_path);
        return fail(view);
    }
    write_stream* outputs[] = {&output};
    held_signals held;
    // The picture takes its final name here, as a list of one output, so 1 is the count for
    // success. The signals in `held` are released on both outcomes, after the failure has been
    // reported.
    const bool committed = output_commit(outputs, 1, &held) == 1;
    if (!committed) {
        report_cant_write(options->output_path);
    }
    release_cleanup_signals(&held);
    std::free(view);
    return committed ? 0 : VIEW_FAILED;
}
