// The .spr writer: records built as bytes, looked up by their hash so that
// equal frames (and equal mirrored copies) share one.
#include "sprites/spr_file.h"

#include "sprites/sprite_frame.h"

#include <algorithm>
#include <cstring>

namespace {

uint32_t record_hash(const uint8_t* bytes, int32_t size)
{
    uint32_t hash = 2166136261u;
    for (int32_t i = 0; i < size; ++i) {
        hash = (hash ^ bytes[i]) * 16777619u;
    }
    return hash;
}

int32_t record_size(const uint8_t* record)
{
    return 1 + record[0] * SPR_ENTRY_BYTES;
}

// The record's place in the pool, added when new; -1 when the pool is full.
int32_t keep_record(spr_writer* writer, const uint8_t* record)
{
    const int32_t size = record_size(record);
    const uint32_t hash = record_hash(record, size);
    uint32_t slot = hash & (SPR_RECORD_SLOTS - 1);
    while (writer->slots[slot] != 0) {
        const int32_t start = static_cast<int32_t>(writer->slots[slot] - 1);
        if (record_size(writer->pool + start) == size && std::memcmp(writer->pool + start, record, size) == 0) {
            return start;
        }
        slot = (slot + 1) & (SPR_RECORD_SLOTS - 1);
    }
    if (writer->pool_size + size > SPR_MOST_BYTES) {
        return -1;
    }
    const int32_t start = writer->pool_size;
    std::memcpy(writer->pool + start, record, size);
    writer->pool_size += size;
    ++writer->record_count;
    writer->slots[slot] = static_cast<uint32_t>(start + 1);
    return start;
}

void put_entry(uint8_t* at, uint16_t attr, int32_t y, int32_t x)
{
    at[0] = static_cast<uint8_t>(attr & 0xFF);
    at[1] = static_cast<uint8_t>(attr >> 8);
    at[2] = static_cast<uint8_t>(static_cast<int8_t>(y));
    at[3] = static_cast<uint8_t>(static_cast<int8_t>(x));
}

bool fits_offset(int32_t value)
{
    return value >= -128 && value <= 127;
}

} // namespace

uint16_t spr_attribute(const spr_sprite* sprite, bool front)
{
    uint16_t attr = static_cast<uint16_t>(sprite->tile) |
                    static_cast<uint16_t>((sprite->palette - SPRITE_FIRST_PALETTE) << SPR_ATTR_PALETTE_SHIFT);
    if (front) {
        attr |= SPR_ATTR_FRONT;
    }
    if ((sprite->flip & SPRITE_FLIP_X) != 0) {
        attr |= SPR_ATTR_FLIP_X;
    }
    if ((sprite->flip & SPRITE_FLIP_Y) != 0) {
        attr |= SPR_ATTR_FLIP_Y;
    }
    return attr;
}

void start_spr(spr_writer* writer, bool mirrored, bool front)
{
    writer->mirrored = mirrored;
    writer->front = front;
    writer->frame_count = 0;
    writer->pool_size = 0;
    writer->record_count = 0;
    std::fill(writer->slots, writer->slots + SPR_RECORD_SLOTS, 0u);
}

spr_status add_spr_frame(spr_writer* writer, const spr_sprite* sprites, int32_t count, int32_t* fault)
{
    *fault = 0;
    if (count > FRAME_MOST_SPRITES) {
        return SPR_TOO_MANY;
    }
    for (int32_t i = 0; i < count; ++i) {
        *fault = i;
        const spr_sprite& sprite = sprites[i];
        // The mirrored copy's left edge: a pixel x from the pivot moves to
        // -1 - x, so a sprite's 8 columns from x move to start at -8 - x.
        if (!fits_offset(sprite.x) || !fits_offset(sprite.y) ||
            (writer->mirrored && !fits_offset(-SPRITE_SIDE - sprite.x))) {
            return SPR_OFFSET_OUTSIDE;
        }
        if (sprite.tile < 0 || sprite.tile >= SPRITE_MOST_TILES) {
            return SPR_TILE_OUTSIDE;
        }
        if (sprite.palette < SPRITE_FIRST_PALETTE || sprite.palette >= SPRITE_FIRST_PALETTE + 8) {
            return SPR_PALETTE_OUTSIDE;
        }
    }
    const int32_t most_frames = writer->mirrored ? SPR_MOST_FRAMES / 2 : SPR_MOST_FRAMES;
    if (writer->frame_count >= most_frames) {
        return SPR_FILE_FULL;
    }
    uint8_t record[1 + FRAME_MOST_SPRITES * SPR_ENTRY_BYTES];
    uint8_t mirrored[1 + FRAME_MOST_SPRITES * SPR_ENTRY_BYTES];
    record[0] = static_cast<uint8_t>(count);
    for (int32_t i = 0; i < count; ++i) {
        put_entry(record + 1 + i * SPR_ENTRY_BYTES, spr_attribute(&sprites[i], writer->front), sprites[i].y,
                  sprites[i].x);
    }
    const int32_t pool_before = writer->pool_size;
    const int32_t start = keep_record(writer, record);
    if (start < 0) {
        return SPR_FILE_FULL;
    }
    int32_t mirrored_start = 0;
    if (writer->mirrored) {
        // Mirrored entries in the same order as the frame's (top to bottom,
        // then left to right): the order of x reverses within a row.
        int32_t order[FRAME_MOST_SPRITES];
        for (int32_t i = 0; i < count; ++i) {
            order[i] = i;
        }
        // An insertion sort: stable, and no scratch memory.
        for (int32_t i = 1; i < count; ++i) {
            const int32_t moving = order[i];
            int32_t at = i;
            while (at > 0 &&
                   (sprites[order[at - 1]].y > sprites[moving].y ||
                    (sprites[order[at - 1]].y == sprites[moving].y && sprites[order[at - 1]].x < sprites[moving].x))) {
                order[at] = order[at - 1];
                --at;
            }
            order[at] = moving;
        }
        mirrored[0] = static_cast<uint8_t>(count);
        for (int32_t i = 0; i < count; ++i) {
            spr_sprite flipped = sprites[order[i]];
            flipped.flip ^= SPRITE_FLIP_X;
            put_entry(mirrored + 1 + i * SPR_ENTRY_BYTES, spr_attribute(&flipped, writer->front), flipped.y,
                      -SPRITE_SIDE - flipped.x);
        }
        mirrored_start = keep_record(writer, mirrored);
        if (mirrored_start < 0) {
            // Undo the frame's own record if it was new.
            if (writer->pool_size != pool_before) {
                const uint32_t hash = record_hash(record, record_size(record));
                uint32_t slot = hash & (SPR_RECORD_SLOTS - 1);
                while (writer->slots[slot] != static_cast<uint32_t>(start + 1)) {
                    slot = (slot + 1) & (SPR_RECORD_SLOTS - 1);
                }
                writer->slots[slot] = 0; // the last entry of its probe run: nothing after it moves
                writer->pool_size = pool_before;
                --writer->record_count;
            }
            return SPR_FILE_FULL;
        }
    }
    writer->record_of[writer->frame_count] = static_cast<uint16_t>(start);
    writer->mirrored_record_of[writer->frame_count] = static_cast<uint16_t>(mirrored_start);
    ++writer->frame_count;
    return SPR_DONE;
}

int32_t spr_file_size(const spr_writer* writer)
{
    const int32_t offsets = writer->frame_count * (writer->mirrored ? 2 : 1);
    return 2 + 2 * offsets + writer->pool_size;
}

bool finish_spr(const spr_writer* writer, uint8_t* out, int32_t capacity, int32_t* size)
{
    *size = spr_file_size(writer);
    if (*size > SPR_MOST_BYTES || *size > capacity) {
        return false;
    }
    const int32_t offsets = writer->frame_count * (writer->mirrored ? 2 : 1);
    const int32_t header = 2 + 2 * offsets;
    // F counts the frames; the mirrored offsets follow theirs (frame 0's
    // record is the pool's first, so offset[0] tells the header's size).
    out[0] = static_cast<uint8_t>(writer->frame_count & 0xFF);
    out[1] = static_cast<uint8_t>(writer->frame_count >> 8);
    for (int32_t i = 0; i < offsets; ++i) {
        const int32_t record = i < writer->frame_count ? writer->record_of[i]
                                                       : writer->mirrored_record_of[i - writer->frame_count];
        const int32_t offset = header + record;
        out[2 + 2 * i] = static_cast<uint8_t>(offset & 0xFF);
        out[3 + 2 * i] = static_cast<uint8_t>(offset >> 8);
    }
    std::memcpy(out + header, writer->pool, writer->pool_size);
    return true;
}
