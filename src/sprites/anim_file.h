// The .anim file: each tag of the sheet data as a list of steps the game
// plays, durations in console frames.
//
//   u16 A                     animations, in the data's tag order
//   u16 offset[A]             each animation's record, from the file's start
//   records: u8 S (steps), u8 loop (the step a finished pass returns to,
//            255 to hold the last), then S x { u16 frame; u8 duration }
//
// All little-endian; docs/FORMATS.md has a worked example.
#pragma once

#include <cstdint>

constexpr int32_t ANIM_MOST_BYTES = 65535;
constexpr int32_t ANIM_MOST_STEPS = 255;
constexpr int32_t ANIM_MOST_TAGS = 4096;
constexpr int32_t ANIM_HOLD = 255;
constexpr int32_t ANIM_STEP_BYTES = 3;
// A step lasts at most 255 console frames.
constexpr int32_t ANIM_LONGEST_STEP = 255;

enum anim_direction {
    ANIM_FORWARD,          // from .. to
    ANIM_REVERSE,          // to .. from
    ANIM_PINGPONG,         // from .. to .. from + 1, the ends once
    ANIM_PINGPONG_REVERSE, // to .. from .. to - 1
};

struct anim_tag {
    int32_t from, to; // frames, from <= to
    anim_direction direction;
    int32_t repeat; // passes before holding the last step; 0 loops for ever
};

enum anim_status {
    ANIM_DONE,
    ANIM_TOO_MANY_STEPS, // more than 255 steps
    ANIM_FILE_FULL,      // the file would pass 65,535 bytes or 4,096 tags
};

// A duration in milliseconds as console frames at 75.47 a second, rounded
// to the nearest (halves up), at least 1.
int32_t anim_console_frames(int64_t milliseconds);

// The frames one tag plays, in order, and where its loop returns (0, or
// ANIM_HOLD after repeat passes). Fills at most capacity frames; returns
// how many the tag plays (more than capacity when they do not fit).
int32_t anim_tag_frames(const anim_tag* tag, int32_t* frames, int32_t capacity, int32_t* loop);

struct anim_writer {
    int32_t tag_count;
    uint16_t record_of[ANIM_MOST_TAGS];
    int32_t pool_size;
    uint8_t pool[ANIM_MOST_BYTES];
};

void start_anim(anim_writer* writer);

// Adds a tag; durations_ms[f] is frame f's duration (frames 0..frame_count-1,
// the tag's frames within them). *steps is the steps it takes.
anim_status add_anim_tag(anim_writer* writer, const anim_tag* tag, const int32_t* durations_ms, int32_t* steps);

int32_t anim_file_size(const anim_writer* writer);
bool finish_anim(const anim_writer* writer, uint8_t* out, int32_t capacity, int32_t* size);
