// The .anim writer: a tag's frames unrolled by its direction and repeat
// count, each frame's duration turned into console frames and split into
// steps of at most 255.
#include "sprites/anim_file.h"

#include <cstdint>
#include <cstring>

int32_t anim_console_frames(int64_t milliseconds)
{
    // 75.47 frames a second: ms x 7547 / 100000, rounded.
    if (milliseconds < 0) {
        milliseconds = 0;
    }
    const int64_t frames = (milliseconds * 7547 + 50000) / 100000;
    return frames < 1 ? 1 : static_cast<int32_t>(frames > INT32_MAX ? INT32_MAX : frames);
}

namespace {

// One pass of a direction; a ping-pong pass goes out and back without its
// second end, so that the loop plays each end once.
int32_t append(int32_t* frames, int32_t capacity, int32_t count, int32_t frame)
{
    if (count < capacity) {
        frames[count] = frame;
    }
    return count + 1;
}

} // namespace

int32_t anim_tag_frames(const anim_tag* tag, int32_t* frames, int32_t capacity, int32_t* loop)
{
    const bool reverse = tag->direction == ANIM_REVERSE || tag->direction == ANIM_PINGPONG_REVERSE;
    const bool pingpong = tag->direction == ANIM_PINGPONG || tag->direction == ANIM_PINGPONG_REVERSE;
    const int32_t first = reverse ? tag->to : tag->from;
    const int32_t last = reverse ? tag->from : tag->to;
    const int32_t step = first <= last ? 1 : -1;
    int32_t count = 0;
    if (tag->repeat <= 0) {
        // For ever: one pass (a ping-pong's out and back, ends once), looping to its start.
        *loop = 0;
        for (int32_t f = first;; f += step) {
            count = append(frames, capacity, count, f);
            if (f == last) {
                break;
            }
        }
        if (pingpong && first != last) {
            for (int32_t f = last - step; f != first; f -= step) {
                count = append(frames, capacity, count, f);
            }
        }
        return count;
    }
    // repeat passes, then the last step held. A ping-pong pass is one way,
    // the next the other way, sharing the end they meet at.
    *loop = ANIM_HOLD;
    for (int32_t pass = 0; pass < tag->repeat; ++pass) {
        const bool backwards = pingpong && pass % 2 == 1;
        const int32_t from = backwards ? last : first;
        const int32_t to = backwards ? first : last;
        const int32_t by = from <= to ? 1 : -1;
        int32_t f = from;
        if (pingpong && pass > 0) {
            if (from == to) {
                continue;
            }
            f += by; // the end this pass shares with the one before
        }
        for (;; f += by) {
            count = append(frames, capacity, count, f);
            if (f == to) {
                break;
            }
        }
        if (count > capacity) {
            break;
        }
    }
    return count;
}

void start_anim(anim_writer* writer)
{
    writer->tag_count = 0;
    writer->pool_size = 0;
}

anim_status add_anim_tag(anim_writer* writer, const anim_tag* tag, const int32_t* durations_ms, int32_t* steps)
{
    int32_t frames[ANIM_MOST_STEPS + 1];
    int32_t loop = 0;
    const int32_t played = anim_tag_frames(tag, frames, ANIM_MOST_STEPS + 1, &loop);
    *steps = 0;
    // The steps each frame takes, counted before any byte is written.
    int64_t total = 0;
    for (int32_t i = 0; i < played && i <= ANIM_MOST_STEPS && total <= ANIM_MOST_STEPS; ++i) {
        const int32_t length = anim_console_frames(durations_ms[frames[i]]);
        total += (length + ANIM_LONGEST_STEP - 1) / ANIM_LONGEST_STEP;
    }
    if (played > ANIM_MOST_STEPS || total > ANIM_MOST_STEPS) {
        *steps = static_cast<int32_t>(total > played ? total : played);
        return ANIM_TOO_MANY_STEPS;
    }
    *steps = static_cast<int32_t>(total);
    const int32_t size = 2 + ANIM_STEP_BYTES * *steps;
    if (writer->tag_count >= ANIM_MOST_TAGS ||
        2 + 2 * (writer->tag_count + 1) + writer->pool_size + size > ANIM_MOST_BYTES) {
        return ANIM_FILE_FULL;
    }
    uint8_t* record = writer->pool + writer->pool_size;
    record[0] = static_cast<uint8_t>(*steps);
    record[1] = static_cast<uint8_t>(loop);
    uint8_t* at = record + 2;
    for (int32_t i = 0; i < played; ++i) {
        int32_t left = anim_console_frames(durations_ms[frames[i]]);
        while (left > 0) {
            const int32_t length = left > ANIM_LONGEST_STEP ? ANIM_LONGEST_STEP : left;
            at[0] = static_cast<uint8_t>(frames[i] & 0xFF);
            at[1] = static_cast<uint8_t>(frames[i] >> 8);
            at[2] = static_cast<uint8_t>(length);
            at += ANIM_STEP_BYTES;
            left -= length;
        }
    }
    writer->record_of[writer->tag_count++] = static_cast<uint16_t>(writer->pool_size);
    writer->pool_size += size;
    return ANIM_DONE;
}

int32_t anim_file_size(const anim_writer* writer)
{
    return 2 + 2 * writer->tag_count + writer->pool_size;
}

bool finish_anim(const anim_writer* writer, uint8_t* out, int32_t capacity, int32_t* size)
{
    *size = anim_file_size(writer);
    if (*size > ANIM_MOST_BYTES || *size > capacity) {
        return false;
    }
    const int32_t header = 2 + 2 * writer->tag_count;
    out[0] = static_cast<uint8_t>(writer->tag_count & 0xFF);
    out[1] = static_cast<uint8_t>(writer->tag_count >> 8);
    for (int32_t i = 0; i < writer->tag_count; ++i) {
        const int32_t offset = header + writer->record_of[i];
        out[2 + 2 * i] = static_cast<uint8_t>(offset & 0xFF);
        out[3 + 2 * i] = static_cast<uint8_t>(offset >> 8);
    }
    std::memcpy(out + header, writer->pool, writer->pool_size);
    return true;
}
