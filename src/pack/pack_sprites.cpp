// The sprite run. Its own memory (the cover search's tables, the sprite tile
// store, the frames' sprites, the .spr bytes) is one record allocated once;
// each sheet is held whole while its frames are cut (at most
// SPRITE_SHEET_MOST_PIXELS). Every refusal comes before the first output.
#include "pack/pack_sprites.h"

#include "pack/pack_bytes.h"
#include "pack/pack_compress.h"
#include "pack/pack_colour_sets.h"
#include "pack/pack_index_tiles.h"
#include "pack/pack_messages.h"
#include "pack/pack_outputs.h"
#include "pack/pack_palettes.h"
#include "pack/pack_read.h"
#include "platform/console.h"
#include "platform/signal_cleanup.h"
#include "sprites/frame_cover.h"
#include "source/source_writer.h"
#include "source/symbol_name.h"
#include "sprites/anim_file.h"
#include "sprites/sheet_data.h"
#include "sprites/spr_file.h"
#include "platform/read_window.h"
#include "platform/open_reason.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A sheet is held whole while its frames are cut: 16 MiB of pixels at most
// (4096 x 4096), 32 MiB of memory.
constexpr int64_t SPRITE_SHEET_MOST_PIXELS = int64_t{1} << 24;
// The frames' sprites as found, before the .spr is made: a .spr of 65,535
// bytes holds fewer entries than this.
constexpr int32_t SPRITE_POOL = 1 << 16;
// Counted steps of the cover search a frame, for each step of --effort.
constexpr int64_t COVER_STEPS_PER_EFFORT = 200000;
// Alpha below this (half of 255, rounded up) is transparent.
constexpr uint32_t SPRITE_ALPHA_HALF = 128;
// The frames' hash table: a power of two above twice the frames a .spr holds.
constexpr int32_t FRAME_SLOTS = 1 << 16;
// The sheet data file is read whole: 8 MiB at most.
constexpr int32_t SHEET_DATA_MOST_BYTES = 8 << 20;

struct frame_place {
    uint64_t hash;                      // of the box of its opaque pixels, to find a repeated frame
    int32_t box_x, box_y, box_w, box_h; // that box (0 x 0 for a frame of no opaque pixel)
    int16_t sheet;
    int32_t x, y; // the frame's top left in its sheet
    int32_t width, height;
    int32_t first; // its sprites: pool[first .. first + count)
    int32_t count;
    int32_t bound; // the cover's lower bound
    bool proven;
};

struct sprite_pack_memory {
    cover_memory cover;
    frame_cover result;
    sprite_tile_store store;
    int32_t tile_frame[SPRITE_MOST_TILES]; // the frame that first needed each tile
    uint16_t frame_pixels[FRAME_MOST_SIDE * FRAME_MOST_SIDE];
    int32_t frame_count;
    frame_place frames[SPR_MOST_FRAMES];
    int32_t pool_count;
    placed_sprite pool[SPRITE_POOL];
    int64_t sprite_total;
    int64_t bound_total;
    int32_t proven_frames;
    int64_t partly_clear; // pixels of alpha 1-127 made transparent
    int64_t partly_kept;  // pixels of alpha 128-254 kept
    spr_writer spr;
    unsigned char spr_bytes[SPR_MOST_BYTES];
    int32_t spr_size;
    char spr_path[PACK_NAME_BYTES + 8];
    sheet_data data; // --frames
    char json[SHEET_DATA_MOST_BYTES];
    anim_writer anim;
    unsigned char anim_bytes[ANIM_MOST_BYTES];
    int32_t anim_size;
    char anim_path[PACK_NAME_BYTES + 8];
    int32_t durations[SHEET_MOST_FRAMES];
    uint16_t drawn[FRAME_MOST_SIDE * FRAME_MOST_SIDE]; // an earlier frame drawn again, to compare
    // --format c or asm: the arrays and defines, and the tags' C names.
    source_array arrays[4];
    source_define defines[10 + 2 * SHEET_MOST_TAGS];
    char tag_symbols[SHEET_MOST_TAGS][SYMBOL_BYTES];
    char tag_frames[SHEET_MOST_TAGS][SYMBOL_BYTES];
    char made_by[96];
    source_file file;
    int32_t frame_slots[FRAME_SLOTS]; // frames by their hash: frame + 1, 0 where empty
};

// The box of the frame's opaque pixels (0 x 0 at 0, 0 when there are none).
void opaque_box(const sprite_pack_memory* sprites, int32_t width, int32_t height, frame_place* frame)
{
    int32_t x0 = width, y0 = height, x1 = -1, y1 = -1;
    // Each row's first opaque pixel from the left, then its last from the
    // right: the pixels between need no look.
    for (int32_t y = 0; y < height; ++y) {
        const uint16_t* row = sprites->frame_pixels + y * width;
        // Four transparent pixels at a time first, as one 64-bit word.
        constexpr uint64_t four_clear = 0x0001000100010001ull * PICTURE_TRANSPARENT;
        int32_t first = 0;
        for (uint64_t four = 0; first + 4 <= width; first += 4) {
            std::memcpy(&four, row + first, sizeof four);
            if (four != four_clear) {
                break;
            }
        }
        while (first < width && row[first] == PICTURE_TRANSPARENT) {
            ++first;
        }
        if (first == width) {
            continue;
        }
        int32_t last = width - 1;
        while (row[last] == PICTURE_TRANSPARENT) {
            --last;
        }
        x0 = first < x0 ? first : x0;
        x1 = last > x1 ? last : x1;
        y0 = y < y0 ? y : y0;
        y1 = y;
    }
    frame->box_x = x1 < 0 ? 0 : x0;
    frame->box_y = x1 < 0 ? 0 : y0;
    frame->box_w = x1 < 0 ? 0 : x1 - x0 + 1;
    frame->box_h = x1 < 0 ? 0 : y1 - y0 + 1;
}

// The hash of the box's pixels, as they are or mirrored left to right.
uint64_t box_hash(const sprite_pack_memory* sprites, int32_t width, const frame_place* frame, bool mirrored)
{
    uint64_t hash = 14695981039346656037ull ^ (static_cast<uint64_t>(frame->box_w) << 40) ^
                    (static_cast<uint64_t>(frame->box_h) << 52);
    for (int32_t y = 0; y < frame->box_h; ++y) {
        for (int32_t x = 0; x < frame->box_w; ++x) {
            const int32_t from = mirrored ? frame->box_w - 1 - x : x;
            hash = (hash ^ sprites->frame_pixels[(frame->box_y + y) * width + frame->box_x + from]) * 1099511628211ull;
        }
    }
    return hash;
}

// An earlier frame's sprite as it shows in this frame, the same pixels moved
// (and mirrored within their box).
placed_sprite moved_sprite(const placed_sprite& sprite, const frame_place* earlier, const frame_place* frame,
                           bool mirrored)
{
    placed_sprite moved = sprite;
    moved.y = static_cast<int16_t>(sprite.y - earlier->box_y + frame->box_y);
    if (mirrored) {
        // x from the box's left edge: the 8 columns from rx mirror to start
        // at w - 8 - rx.
        const int32_t rx = sprite.x - earlier->box_x;
        moved.x = static_cast<int16_t>(frame->box_x + frame->box_w - SPRITE_SIDE - rx);
        moved.flip = static_cast<uint8_t>(sprite.flip ^ SPRITE_FLIP_X);
    } else {
        moved.x = static_cast<int16_t>(sprite.x - earlier->box_x + frame->box_x);
    }
    return moved;
}

// Whether an earlier frame's sprites, moved (and mirrored) onto this frame's
// box, show exactly its pixels: drawn from the tile store, so that no
// frame's pixels need keeping.
bool shows_same(sprite_pack_memory* sprites, const frame_place* earlier, const frame_place* frame, bool mirrored)
{
    const int32_t width = frame->width;
    const int32_t count = frame->width * frame->height;
    for (int32_t i = 0; i < count; ++i) {
        sprites->drawn[i] = PICTURE_TRANSPARENT;
    }
    for (int32_t s = 0; s < earlier->count; ++s) {
        const placed_sprite sprite = moved_sprite(sprites->pool[earlier->first + s], earlier, frame, mirrored);
        sprite_tile shown;
        flip_sprite_tile(&sprites->store.tiles[sprite.tile], sprite.flip, &shown);
        for (int32_t row = 0; row < SPRITE_SIDE; ++row) {
            for (int32_t column = 0; column < SPRITE_SIDE; ++column) {
                const uint16_t value = shown.pixels[row * SPRITE_SIDE + column];
                const int32_t x = sprite.x + column, y = sprite.y + row;
                if (value == PICTURE_TRANSPARENT) {
                    continue;
                }
                if (x < 0 || y < 0 || x >= width || y >= frame->height) {
                    return false; // it would show a pixel outside this frame
                }
                sprites->drawn[y * width + x] = value;
            }
        }
    }
    return std::memcmp(sprites->drawn, sprites->frame_pixels, static_cast<size_t>(count) * sizeof(uint16_t)) == 0;
}

const char* sheet_path(const pack_options* options, const frame_place* frame)
{
    return options->pictures[frame->sheet];
}

bool refuse_cover(const pack_options* options, const sprite_pack_memory* sprites, const frame_place* frame)
{
    const frame_cover* cover = &sprites->result;
    const int32_t number = sprites->frame_count;
    const char* path = sheet_path(options, frame);
    switch (cover->status) {
    case FRAME_COVER_DONE:
        return true;
    case FRAME_COVER_TOO_MANY_SPRITES:
        return refused("'%s': frame %d (x %d, y %d) needs %d sprites (best possible: at least %d), but the console "
                       "shows %d",
                       path, static_cast<int>(number), static_cast<int>(frame->x), static_cast<int>(frame->y),
                       static_cast<int>(cover->sprite_count), static_cast<int>(cover->lower_bound),
                       static_cast<int>(FRAME_MOST_SPRITES));
    case FRAME_COVER_LINE_FULL:
        return refused("'%s': frame %d (x %d, y %d) has %d sprites on its line %d (y %d of the sheet), but the "
                       "console shows %d on a line",
                       path, static_cast<int>(number), static_cast<int>(frame->x), static_cast<int>(frame->y),
                       static_cast<int>(cover->found), static_cast<int>(cover->where_y),
                       static_cast<int>(frame->y + cover->where_y), static_cast<int>(LINE_MOST_SPRITES));
    case FRAME_COVER_TOO_MANY_COLOURS:
        return refused("'%s': frame %d (x %d, y %d): the sprite at x %d, y %d of the frame shows %d colours, but a "
                       "sprite tile holds %d besides colour zero",
                       path, static_cast<int>(number), static_cast<int>(frame->x), static_cast<int>(frame->y),
                       static_cast<int>(cover->where_x), static_cast<int>(cover->where_y),
                       static_cast<int>(cover->found), static_cast<int>(SPRITE_TILE_MOST_COLOURS));
    case FRAME_COVER_TILES_FULL:
        return refused("'%s': frame %d (x %d, y %d) needs sprite tile %d, past tile %d, the last a sprite shows", path,
                       static_cast<int>(number), static_cast<int>(frame->x), static_cast<int>(frame->y),
                       static_cast<int>(options->tile_base + SPRITE_MOST_TILES),
                       static_cast<int>(SPRITE_MOST_TILES - 1));
    }
    return false;
}

// The frame's canvas (width x height, transparent) with the sheet's pixels
// of the rectangle at (from_x, from_y), copy_w x copy_h, put at (to_x, to_y);
// colour zero made transparent.
void fill_frame(const pack_options* options, sprite_pack_memory* sprites, const uint16_t* sheet, int32_t sheet_width,
                int32_t from_x, int32_t from_y, int32_t copy_w, int32_t copy_h, int32_t to_x, int32_t to_y,
                int32_t width, int32_t height)
{
    for (int32_t i = 0; i < width * height; ++i) {
        sprites->frame_pixels[i] = PICTURE_TRANSPARENT;
    }
    // Colour zero read once, not through options at every pixel (the
    // frame's stores could alias it): without --color-zero it is the
    // transparent value, which the transparent bit clears already.
    const uint16_t zero = options->has_colour_zero ? options->colour_zero : PICTURE_TRANSPARENT;
    for (int32_t row = 0; row < copy_h; ++row) {
        const uint16_t* from = sheet + static_cast<size_t>(from_y + row) * static_cast<size_t>(sheet_width) + from_x;
        uint16_t* to = sprites->frame_pixels + static_cast<size_t>(to_y + row) * width + to_x;
        for (int32_t column = 0; column < copy_w; ++column) {
            const uint16_t value = from[column];
            const bool clear = (value & PICTURE_TRANSPARENT) != 0 || value == zero;
            to[column] = clear ? PICTURE_TRANSPARENT : value;
        }
    }
}

// Covers the frame in frame_pixels (width x height; its top left at x, y of
// sheet sheet_number) and keeps its sprites and new tiles.
bool cover_one_frame(const pack_options* options, pack_memory* memory, sprite_pack_memory* sprites,
                     int16_t sheet_number, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (sprites->frame_count >= SPR_MOST_FRAMES) {
        return refused("'%s': frame %d (x %d, y %d) is one more than a .spr holds (%d)",
                       options->pictures[sheet_number], static_cast<int>(sprites->frame_count), static_cast<int>(x),
                       static_cast<int>(y), static_cast<int>(SPR_MOST_FRAMES));
    }
    frame_place* frame = &sprites->frames[sprites->frame_count];
    *frame = frame_place{0, 0, 0, 0, 0, sheet_number, x, y, width, height, sprites->pool_count, 0, 0, false};
    opaque_box(sprites, width, height, frame);
    frame->hash = box_hash(sprites, width, frame, false);
    // A frame whose opaque pixels are an earlier frame's, moved or mirrored,
    // takes its sprites moved; the same pixels in the same place take the
    // same sprites, so one record. Its count is the earlier one's: a cover
    // moved or mirrored is a cover, and the fewest for one is the fewest
    // for the other.
    for (int32_t way = 0; way < 2; ++way) {
        const bool mirrored = way == 1;
        const uint64_t wanted = mirrored ? box_hash(sprites, width, frame, true) : frame->hash;
        for (uint32_t slot = static_cast<uint32_t>(wanted) & (FRAME_SLOTS - 1); sprites->frame_slots[slot] != 0;
             slot = (slot + 1) & (FRAME_SLOTS - 1)) {
            const frame_place* earlier = &sprites->frames[sprites->frame_slots[slot] - 1];
            if (earlier->hash != wanted || earlier->box_w != frame->box_w || earlier->box_h != frame->box_h ||
                !shows_same(sprites, earlier, frame, mirrored)) {
                continue;
            }
            const bool same_place = !mirrored && earlier->box_x == frame->box_x && earlier->box_y == frame->box_y &&
                                    earlier->width == width && earlier->height == height;
            if (!same_place) {
                if (sprites->pool_count + earlier->count > SPRITE_POOL) {
                    return refused("'%s': frame %d (x %d, y %d) takes the frames past %d sprites",
                                   options->pictures[sheet_number], static_cast<int>(sprites->frame_count),
                                   static_cast<int>(x), static_cast<int>(y), static_cast<int>(SPRITE_POOL));
                }
                frame->first = sprites->pool_count;
                for (int32_t s = 0; s < earlier->count; ++s) {
                    sprites->pool[sprites->pool_count++] =
                        moved_sprite(sprites->pool[earlier->first + s], earlier, frame, mirrored);
                }
                // Top to bottom, then left to right, as a cover's.
                std::sort(
                    sprites->pool + frame->first, sprites->pool + sprites->pool_count,
                    [](const placed_sprite& a, const placed_sprite& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
            } else {
                frame->first = earlier->first;
            }
            frame->count = earlier->count;
            frame->bound = earlier->bound;
            frame->proven = earlier->proven;
            sprites->sprite_total += earlier->count;
            sprites->bound_total += earlier->bound;
            sprites->proven_frames += earlier->proven ? 1 : 0;
            for (int32_t s = 0; s < frame->count; ++s) {
                memory->colours.uses[sprites->pool[frame->first + s].tile] += 1;
            }
            ++sprites->frame_count;
            return true;
        }
    }
    {
        uint32_t slot = static_cast<uint32_t>(frame->hash) & (FRAME_SLOTS - 1);
        while (sprites->frame_slots[slot] != 0) {
            slot = (slot + 1) & (FRAME_SLOTS - 1);
        }
        sprites->frame_slots[slot] = sprites->frame_count + 1;
    }
    const sprite_frame view{sprites->frame_pixels, width, width, height, PICTURE_TRANSPARENT};
    cover_frame(&view, &sprites->store, options->effort * COVER_STEPS_PER_EFFORT, &sprites->cover, &sprites->result);
    const frame_cover* cover = &sprites->result;
    if (cover->status == FRAME_COVER_DONE &&
        options->tile_base + sprites->store.count + cover->new_tile_count > SPRITE_MOST_TILES) {
        return refused("'%s': frame %d (x %d, y %d) needs sprite tile %d, past tile %d, the last a sprite shows: the "
                       "sheets need more than %d tiles from --tile-base %d",
                       options->pictures[sheet_number], static_cast<int>(sprites->frame_count), static_cast<int>(x),
                       static_cast<int>(y), static_cast<int>(SPRITE_MOST_TILES),
                       static_cast<int>(SPRITE_MOST_TILES - 1),
                       static_cast<int>(SPRITE_MOST_TILES - options->tile_base), static_cast<int>(options->tile_base));
    }
    if (!refuse_cover(options, sprites, frame)) {
        return false;
    }
    if (sprites->pool_count + cover->sprite_count > SPRITE_POOL) {
        return refused("'%s': frame %d (x %d, y %d) takes the frames past %d sprites", options->pictures[sheet_number],
                       static_cast<int>(sprites->frame_count), static_cast<int>(x), static_cast<int>(y),
                       static_cast<int>(SPRITE_POOL));
    }
    for (int32_t i = 0; i < cover->new_tile_count; ++i) {
        sprites->tile_frame[sprites->store.count + i] = sprites->frame_count;
        // Where the tile is first shown, for the palette step's messages.
        for (int32_t s = 0; s < cover->sprite_count; ++s) {
            if (cover->sprites[s].tile == sprites->store.count + i) {
                memory->colours.first[sprites->store.count + i] =
                    tile_place{sheet_number, x + cover->sprites[s].x, y + cover->sprites[s].y};
                break;
            }
        }
    }
    keep_frame_tiles(cover, &sprites->store);
    for (int32_t s = 0; s < cover->sprite_count; ++s) {
        sprites->pool[sprites->pool_count++] = cover->sprites[s];
        memory->colours.uses[cover->sprites[s].tile] += 1;
    }
    frame->count = cover->sprite_count;
    frame->bound = cover->lower_bound;
    frame->proven = cover->proven;
    sprites->sprite_total += cover->sprite_count;
    sprites->bound_total += cover->lower_bound;
    sprites->proven_frames += cover->proven ? 1 : 0;
    ++sprites->frame_count;
    return true;
}

// Reads one sheet whole and covers its frames, left to right, top to bottom.
bool cover_sheet(const pack_options* options, pack_memory* memory, sprite_pack_memory* sprites, int16_t number)
{
    pack_picture* entry = &memory->input.pictures[number];
    entry->path = options->pictures[number];
    picture_name(entry->path, entry->name);
    picture_facts facts;
    const picture_status status = open_picture(&memory->reader, entry->path, &facts);
    if (status != picture_ok) {
        refuse_and_close_picture(status, entry->path, &memory->reader);
        return false;
    }
    const int32_t width = static_cast<int32_t>(facts.width);
    const int32_t height = static_cast<int32_t>(facts.height);
    if (options->frames_path == nullptr &&
        (width % options->sprite_width != 0 || height % options->sprite_height != 0)) {
        close_picture(&memory->reader);
        return refused("'%s' is %d x %d pixels, not a whole number of %d x %d frames", entry->path,
                       static_cast<int>(width), static_cast<int>(height), static_cast<int>(options->sprite_width),
                       static_cast<int>(options->sprite_height));
    }
    if (static_cast<int64_t>(width) * height > SPRITE_SHEET_MOST_PIXELS) {
        close_picture(&memory->reader);
        return refused("'%s' is %d x %d pixels: a sprite sheet holds at most %lld", entry->path,
                       static_cast<int>(width), static_cast<int>(height),
                       static_cast<long long>(SPRITE_SHEET_MOST_PIXELS));
    }
    uint16_t* sheet = static_cast<uint16_t*>(std::malloc(static_cast<size_t>(width) * static_cast<size_t>(height) * 2));
    if (sheet == nullptr) {
        close_picture(&memory->reader);
        return refused("'%s': not enough memory to hold the sheet (%d x %d pixels)", entry->path,
                       static_cast<int>(width), static_cast<int>(height));
    }
    // Partly transparent pixels (a PNG's alpha channel): alpha below half
    // is transparent, the rest opaque; each counted for the summary. A
    // bitmap's pixels are read with alpha 0 or 255 only, so only a PNG's
    // bands are asked for their 8-bit colour.
    if (memory->reader.format == picture_format_png) {
        give_truecolour(&memory->reader);
    }
    for (int32_t band_row = 0; band_row < height; band_row += PICTURE_BAND_ROWS) {
        picture_band band;
        const picture_status read = read_picture_band(&memory->reader, &band);
        if (read != picture_ok) {
            refuse_and_close_picture(read, entry->path, &memory->reader);
            std::free(sheet);
            return false;
        }
        uint16_t* rows = sheet + static_cast<size_t>(band_row) * static_cast<size_t>(width);
        std::memcpy(rows, band.colors, static_cast<size_t>(width) * PICTURE_BAND_ROWS * sizeof(uint16_t));
        for (int32_t i = 0; band.truecolour != nullptr && i < width * PICTURE_BAND_ROWS; ++i) {
            const uint32_t alpha = band.truecolour[i] >> 24;
            if (alpha == 0 || alpha == 255) {
                continue;
            }
            if (alpha < SPRITE_ALPHA_HALF) {
                rows[i] = PICTURE_TRANSPARENT;
                ++sprites->partly_clear;
            } else {
                ++sprites->partly_kept;
            }
        }
    }
    close_picture(&memory->reader);
    bool covered = true;
    // With sheet data: its frames, each rectangle inside the sheet. A
    // rectangle larger than the pixels it holds is padded equally on each
    // side (Aseprite's inner padding); the pixels go to spriteSourceSize's
    // place in a frame of sourceSize.
    for (int32_t f = 0; options->frames_path != nullptr && f < sprites->data.frame_count && covered; ++f) {
        const sheet_frame* frame = &sprites->data.frames[f];
        if (static_cast<int64_t>(frame->x) + frame->w > width || static_cast<int64_t>(frame->y) + frame->h > height) {
            covered = refused("'%s' (--frames): frame %d's rectangle (x %d, y %d, w %d, h %d) lies outside '%s' (%d x "
                              "%d "
                              "pixels)",
                              options->frames_path, static_cast<int>(f), static_cast<int>(frame->x),
                              static_cast<int>(frame->y), static_cast<int>(frame->w), static_cast<int>(frame->h),
                              entry->path, static_cast<int>(width), static_cast<int>(height));
            break;
        }
        fill_frame(options, sprites, sheet, width, frame->x + (frame->w - frame->source_w) / 2,
                   frame->y + (frame->h - frame->source_h) / 2, frame->source_w, frame->source_h, frame->source_x,
                   frame->source_y, frame->width, frame->height);
        covered = cover_one_frame(options, memory, sprites, number, frame->x, frame->y, frame->width, frame->height);
    }
    for (int32_t y = 0; options->frames_path == nullptr && y < height && covered; y += options->sprite_height) {
        for (int32_t x = 0; x < width && covered; x += options->sprite_width) {
            fill_frame(options, sprites, sheet, width, x, y, options->sprite_width, options->sprite_height, 0, 0,
                       options->sprite_width, options->sprite_height);
            covered =
                cover_one_frame(options, memory, sprites, number, x, y, options->sprite_width, options->sprite_height);
        }
    }
    std::free(sheet);
    return covered;
}

// The sprite tiles as the pack's colour tiles, through the palette step,
// then stored as the mode's tiles.
bool give_palettes(const pack_options* options, pack_memory* memory, const sprite_pack_memory* sprites)
{
    colour_tiles* colours = &memory->colours;
    colours->count = sprites->store.count;
    for (int32_t n = 0; n < colours->count; ++n) {
        std::memcpy(colours->tiles[n].pixels, sprites->store.tiles[n].pixels, sizeof colours->tiles[n].pixels);
    }
    memory->input.compatible = false;
    memory->zero.colour = options->has_colour_zero ? options->colour_zero : PICTURE_TRANSPARENT;
    memory->zero.reason = options->has_colour_zero ? "--color-zero" : "sprites: transparent pixels";
    memory->zero.mono_transparent = options->mode == tile_mode_ws;
    if (!gather_colour_sets(options, memory, &memory->colour_sets) ||
        !choose_palettes(options, memory, &memory->palette_work, &memory->palettes)) {
        return false;
    }
    make_index_tiles(options, memory, &memory->indexed);
    for (int32_t n = 0; n < colours->count; ++n) {
        store_tile(&memory->stored.store, n, memory->indexed.packed[n]);
    }
    memory->stored.count = colours->count;
    memory->stored.given = 0;
    return true;
}

bool make_spr(const pack_options* options, const pack_memory* memory, sprite_pack_memory* sprites)
{
    start_spr(&sprites->spr, options->sprite_mirrored, options->sprite_front);
    for (int32_t f = 0; f < sprites->frame_count; ++f) {
        const frame_place* frame = &sprites->frames[f];
        spr_sprite entries[FRAME_MOST_SPRITES];
        for (int32_t s = 0; s < frame->count; ++s) {
            const placed_sprite& sprite = sprites->pool[frame->first + s];
            entries[s] = spr_sprite{sprite.x - options->pivot_x, sprite.y - options->pivot_y,
                                    options->tile_base + sprite.tile,
                                    memory->palettes.number[memory->palettes.tile_palette[sprite.tile]], sprite.flip};
        }
        int32_t fault = 0;
        const spr_status status = add_spr_frame(&sprites->spr, entries, frame->count, &fault);
        if (status == SPR_OFFSET_OUTSIDE) {
            const placed_sprite& sprite = sprites->pool[frame->first + fault];
            return refused("'%s': frame %d (x %d, y %d): the sprite at x %d, y %d of the frame lies at x %d, y %d from "
                           "the pivot%s, outside -128 to 127",
                           sheet_path(options, frame), static_cast<int>(f), static_cast<int>(frame->x),
                           static_cast<int>(frame->y), static_cast<int>(sprite.x), static_cast<int>(sprite.y),
                           static_cast<int>(entries[fault].x), static_cast<int>(entries[fault].y),
                           options->sprite_mirrored ? " (or mirrored)" : "");
        }
        if (status != SPR_DONE) {
            return refused("'%s': frame %d (x %d, y %d) takes the .spr past %d bytes", sheet_path(options, frame),
                           static_cast<int>(f), static_cast<int>(frame->x), static_cast<int>(frame->y),
                           static_cast<int>(SPR_MOST_BYTES));
        }
    }
    if (!finish_spr(&sprites->spr, sprites->spr_bytes, SPR_MOST_BYTES, &sprites->spr_size)) {
        return refused("the frames take the .spr past %d bytes (%d)", static_cast<int>(SPR_MOST_BYTES),
                       static_cast<int>(spr_file_size(&sprites->spr)));
    }
    return true;
}

// --frames: the sheet data read whole and checked.
bool load_sheet_data(const pack_options* options, sprite_pack_memory* sprites)
{
    const char* path = options->frames_path;
    read_window file;
    if (!window_open(&file, path, reinterpret_cast<unsigned char*>(sprites->json), SHEET_DATA_MOST_BYTES)) {
        return refused("can't open '%s' (--frames): %s", path, open_failure_reason(path));
    }
    const int64_t length = window_length(&file);
    if (length > SHEET_DATA_MOST_BYTES) {
        window_close(&file);
        return refused("'%s' (--frames) is %lld bytes: sheet data of at most %d bytes is read", path,
                       static_cast<long long>(length), static_cast<int>(SHEET_DATA_MOST_BYTES));
    }
    // The window is the whole file's room: the text is viewed in place.
    const unsigned char* text = length == 0 ? reinterpret_cast<const unsigned char*>(sprites->json)
                                            : window_view(&file, 0, static_cast<int32_t>(length), reach_forward);
    if (text == nullptr) {
        window_close(&file);
        return refused("can't read '%s' (--frames)", path);
    }
    const bool read = read_sheet_data(reinterpret_cast<const char*>(text), length, &sprites->data);
    window_close(&file);
    if (!read) {
        if (sprites->data.line > 0) {
            return refused("'%s' (--frames), line %d, column %d: %s", path, static_cast<int>(sprites->data.line),
                           static_cast<int>(sprites->data.column), sprites->data.error);
        }
        return refused("'%s' (--frames): %s", path, sprites->data.error);
    }
    return true;
}

// --frames with tags: the .anim.
bool make_anim(const pack_options* options, sprite_pack_memory* sprites)
{
    start_anim(&sprites->anim);
    for (int32_t f = 0; f < sprites->data.frame_count; ++f) {
        sprites->durations[f] = sprites->data.frames[f].duration_ms;
    }
    for (int32_t t = 0; t < sprites->data.tag_count; ++t) {
        int32_t steps = 0;
        const anim_status status = add_anim_tag(&sprites->anim, &sprites->data.tags[t].tag, sprites->durations, &steps);
        if (status == ANIM_TOO_MANY_STEPS) {
            return refused("'%s' (--frames): tag '%s' takes %d steps, but an animation holds %d", options->frames_path,
                           sprites->data.tags[t].name, static_cast<int>(steps), static_cast<int>(ANIM_MOST_STEPS));
        }
        if (status != ANIM_DONE) {
            return refused("'%s' (--frames): tag '%s' takes the .anim past %d bytes", options->frames_path,
                           sprites->data.tags[t].name, static_cast<int>(ANIM_MOST_BYTES));
        }
    }
    finish_anim(&sprites->anim, sprites->anim_bytes, ANIM_MOST_BYTES, &sprites->anim_size);
    return true;
}

void print_sprite_summary(const pack_options* options, const pack_memory* memory, const sprite_pack_memory* sprites)
{
    console_printf("%d %s, %d frames (%d records)\n", static_cast<int>(options->picture_count),
                   options->picture_count == 1 ? "sheet" : "sheets", static_cast<int>(sprites->frame_count),
                   static_cast<int>(sprites->spr.record_count));
    console_printf("%lld sprites (best possible: at least %lld; fewest proven in %d of %d frames)\n",
                   static_cast<long long>(sprites->sprite_total), static_cast<long long>(sprites->bound_total),
                   static_cast<int>(sprites->proven_frames), static_cast<int>(sprites->frame_count));
    console_printf("%d tiles stored, tiles %d to %d\n", static_cast<int>(memory->stored.count),
                   static_cast<int>(options->tile_base),
                   static_cast<int>(options->tile_base + memory->stored.count - 1));
    if (sprites->partly_clear + sprites->partly_kept > 0) {
        console_printf("%lld partly transparent pixels: %lld below half alpha made transparent, %lld kept\n",
                       static_cast<long long>(sprites->partly_clear + sprites->partly_kept),
                       static_cast<long long>(sprites->partly_clear), static_cast<long long>(sprites->partly_kept));
    }
    const pack_palettes* palettes = &memory->palettes;
    console_printf("%d %s (best possible: at least %d):", static_cast<int>(palettes->count),
                   palettes->count == 1 ? "palette" : "palettes", static_cast<int>(palettes->lower_bound));
    for (int32_t p = 0; p < palettes->count; ++p) {
        console_printf(" %d", static_cast<int>(palettes->number[p]));
    }
    console_printf("\n");
}

// What each array's bytes are made of.
struct sprite_arrays {
    const pack_options* options;
    const pack_memory* memory;
    const sprite_pack_memory* sprites;
};

void emit_sprite_tiles(const void* context, byte_sink* sink)
{
    const sprite_arrays* from = static_cast<const sprite_arrays*>(context);
    const pack_compressed* compressed = &from->memory->compressed;
    if (compressed->streams[0] != nullptr) {
        sink_bytes(sink, compressed->streams[0], static_cast<int32_t>(compressed->sizes[0]));
    } else {
        emit_graphics(from->options, from->memory, sink);
    }
}

void emit_sprite_palettes(const void* context, byte_sink* sink)
{
    const sprite_arrays* from = static_cast<const sprite_arrays*>(context);
    emit_palettes(from->options, from->memory, sink);
}

void emit_sprite_frames(const void* context, byte_sink* sink)
{
    const sprite_arrays* from = static_cast<const sprite_arrays*>(context);
    sink_bytes(sink, from->sprites->spr_bytes, from->sprites->spr_size);
}

void emit_sprite_animations(const void* context, byte_sink* sink)
{
    const sprite_arrays* from = static_cast<const sprite_arrays*>(context);
    sink_bytes(sink, from->sprites->anim_bytes, from->sprites->anim_size);
}

void add_define(sprite_pack_memory* sprites, const char* base, const char* word, long long value)
{
    source_define* define = &sprites->defines[sprites->file.define_count++];
    define->base = base;
    define->word = word;
    std::snprintf(define->value, sizeof define->value, "(%lld)", value);
}

// --format c or asm: SYMBOL_tiles, _palettes, _sprites and (with tags)
// _animations, with their facts as defines, and for each tag
// SYMBOL_anim_NAME (its animation number) and SYMBOL_anim_NAME_frames (its
// frame count). False after the refusal's line: two tags of one C name.
bool describe_sprite_source(const pack_options* options, const pack_memory* memory, const pack_names* names,
                            sprite_pack_memory* sprites, const sprite_arrays* context, bool tags)
{
    source_file* file = &sprites->file;
    *file = source_file{};
    file->form = options->format == format_asm ? sink_asm : sink_c;
    file->target = options->target_host ? target_host : target_wonderful;
    file->bank = options->bank;
    std::snprintf(sprites->made_by, sizeof sprites->made_by, "tilvex-pack " TILVEX_VERSION " --sprites --mode %s",
                  mode_name(options->mode));
    file->made_by = sprites->made_by;
    file->guard = names->symbol;
    file->arrays = sprites->arrays;
    file->defines = sprites->defines;
    const char* symbol = names->symbol;
    add_define(sprites, symbol, "tile_base", options->tile_base);
    add_define(sprites, symbol, "tile_count", memory->stored.count);
    add_define(sprites, symbol, "palette_base", options->palette_base);
    add_define(sprites, symbol, "palette_count", memory->palettes.count);
    add_define(sprites, symbol, "frame_count", sprites->frame_count);
    if (tags) {
        add_define(sprites, symbol, "animation_count", sprites->data.tag_count);
    }
    for (int32_t t = 0; tags && t < sprites->data.tag_count; ++t) {
        // The words after the symbol: anim_NAME and anim_NAME_frames (made
        // C name parts by the writer); two tags that make one name refused.
        // The tag's name copied out first: the compiler cannot tell that
        // it does not overlap the words written beside it in one record.
        char tag_name[sizeof sprites->data.tags[t].name];
        std::memcpy(tag_name, sprites->data.tags[t].name, sizeof tag_name);
        std::snprintf(sprites->tag_symbols[t], SYMBOL_BYTES, "anim_%s", tag_name);
        std::snprintf(sprites->tag_frames[t], SYMBOL_BYTES, "anim_%s_frames", tag_name);
        char name[SYMBOL_BYTES];
        char other[SYMBOL_BYTES];
        if (!join_symbol(name, symbol, sprites->tag_symbols[t])) {
            return refused("tag '%s' makes a C name too long", sprites->data.tags[t].name);
        }
        for (int32_t u = 0; u < t; ++u) {
            if (join_symbol(other, symbol, sprites->tag_symbols[u]) && std::strcmp(name, other) == 0) {
                return refused("'%s' (--frames): tags '%s' and '%s' both make the C name %s: rename one",
                               options->frames_path, sprites->data.tags[u].name, sprites->data.tags[t].name, name);
            }
        }
        add_define(sprites, symbol, sprites->tag_symbols[t], t);
        add_define(sprites, symbol, sprites->tag_frames[t],
                   sprites->data.tags[t].tag.to - sprites->data.tags[t].tag.from + 1);
    }
    const auto add_array = [&](const char* word, int64_t size, void (*emit)(const void*, byte_sink*)) {
        sprites->arrays[file->array_count++] = source_array{symbol, word, size, emit, context};
    };
    // --compress: the tiles' array holds the stream, its raw size beside.
    if (options->compressed) {
        source_define* format = &sprites->defines[file->define_count++];
        format->base = symbol;
        format->word = "compression";
        std::snprintf(format->value, sizeof format->value, "\"%s\"", compress_format_name(options->compression));
        add_define(sprites, symbol, "tiles_raw_size", memory->compressed.raw_sizes[0]);
    }
    add_array("tiles", options->compressed ? memory->compressed.sizes[0] : graphics_size(options, memory),
              emit_sprite_tiles);
    add_array("palettes", palette_size(options, memory), emit_sprite_palettes);
    add_array("sprites", sprites->spr_size, emit_sprite_frames);
    if (tags) {
        add_array("animations", sprites->anim_size, emit_sprite_animations);
    }
    return true;
}

int stop(sprite_pack_memory* sprites, int status)
{
    std::free(sprites);
    return status;
}

} // namespace

int run_sprite_pack(const pack_options* options, pack_memory* memory, pack_names* names)
{
    sprite_pack_memory* sprites = static_cast<sprite_pack_memory*>(std::calloc(1, sizeof(sprite_pack_memory)));
    if (sprites == nullptr) {
        return pack_refuse("not enough memory for the sprites (%lld bytes)",
                           static_cast<long long>(sizeof(sprite_pack_memory)));
    }
    clear_tile_store(&sprites->store);
    if (options->frames_path != nullptr && !load_sheet_data(options, sprites)) {
        return stop(sprites, PACK_FAILED);
    }
    memory->input.picture_count = 0;
    for (int32_t n = 0; n < options->picture_count; ++n) {
        if (!cover_sheet(options, memory, sprites, static_cast<int16_t>(n))) {
            return stop(sprites, PACK_FAILED);
        }
        memory->input.picture_count = n + 1;
    }
    const bool tags = options->frames_path != nullptr && sprites->data.tag_count > 0;
    if (!build_pack_names(options, memory, names) || !give_palettes(options, memory, sprites) ||
        !make_spr(options, memory, sprites) || (tags && !make_anim(options, sprites)) ||
        !compress_pack_outputs(options, memory, names, &memory->compressed)) {
        return stop(sprites, PACK_FAILED);
    }
    if (options->format != format_binary) {
        const sprite_arrays context{options, memory, sprites};
        if (!describe_sprite_source(options, memory, names, sprites, &context, tags) ||
            !write_sprite_source_outputs(names, &sprites->file, &memory->outputs)) {
            return stop(sprites, PACK_FAILED);
        }
    } else {
        const int length = std::snprintf(sprites->spr_path, sizeof sprites->spr_path, "%s.spr", names->prefix);
        if (length < 0 || length >= PACK_NAME_BYTES) {
            return stop(sprites, pack_refuse("the output name '%s.spr' is too long", names->prefix));
        }
        const int anim_length = std::snprintf(sprites->anim_path, sizeof sprites->anim_path, "%s.anim", names->prefix);
        if (tags && (anim_length < 0 || anim_length >= PACK_NAME_BYTES)) {
            return stop(sprites, pack_refuse("the output name '%s.anim' is too long", names->prefix));
        }
        const char* extra_paths[] = {sprites->spr_path, sprites->anim_path};
        const unsigned char* extra_bytes[] = {sprites->spr_bytes, sprites->anim_bytes};
        const int32_t extra_sizes[] = {sprites->spr_size, sprites->anim_size};
        if (!write_sprite_outputs(options, memory, names, extra_paths, extra_bytes, extra_sizes, tags ? 2 : 1,
                                  &memory->outputs)) {
            return stop(sprites, PACK_FAILED);
        }
    }
    print_sprite_summary(options, memory, sprites);
    print_compressed_summary(options, memory, names);
    const int unprinted = console_flush_error();
    if (unprinted != 0) {
        give_up_pack_outputs(&memory->outputs);
        return stop(sprites, pack_refuse("can't write the summary to standard output: %s; no file was changed",
                                         output_error_text(unprinted)));
    }
    const bool committed = commit_pack_outputs(&memory->outputs);
    release_cleanup_signals(&memory->outputs.held);
    return stop(sprites, committed ? 0 : PACK_FAILED);
}
