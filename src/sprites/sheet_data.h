// The sheet data Aseprite writes with --data: each frame's rectangle in the
// sheet, where its pixels lie in the frame, its duration, and the tags.
// Read from memory; the file's own paths (meta.image) are not looked at.
//
//   frames: a hash (keys are file names, values in frame order) or an
//     array, each { "frame": {x, y, w, h}, "rotated", "trimmed",
//     "spriteSourceSize": {x, y, w, h}, "sourceSize": {w, h}, "duration" }
//   meta.frameTags (may be absent or empty): { "name", "from", "to",
//     "direction": forward | reverse | pingpong | pingpong_reverse,
//     "repeat": a count, as a number or a string; absent: for ever }
#pragma once

#include "sprites/anim_file.h"
#include "sprites/sprite_limits.h"

#include <cstdint>

constexpr int32_t SHEET_MOST_FRAMES = 4096;
constexpr int32_t SHEET_MOST_TAGS = 1024;
constexpr int32_t SHEET_TAG_NAME_BYTES = 64;
constexpr int32_t SHEET_DEFAULT_DURATION = 100; // ms, where a frame gives none
constexpr int32_t SHEET_ERROR_BYTES = 160;

struct sheet_frame {
    int32_t x, y, w, h;         // the rectangle in the sheet
    int32_t source_x, source_y; // where the rectangle's pixels go in the frame (spriteSourceSize)
    int32_t source_w, source_h; // the pixels themselves (spriteSourceSize w, h)
    int32_t width, height;      // the frame (sourceSize), 1-256 each
    int32_t duration_ms;
};

struct sheet_tag {
    char name[SHEET_TAG_NAME_BYTES]; // cut to fit, always ended
    anim_tag tag;
};

struct sheet_data {
    int32_t frame_count;
    sheet_frame frames[SHEET_MOST_FRAMES];
    int32_t tag_count;
    sheet_tag tags[SHEET_MOST_TAGS];
    // A refusal: where (line and column from 1; 0 when it is about a value's
    // meaning rather than its place) and what.
    int32_t line;
    int32_t column;
    char error[SHEET_ERROR_BYTES];
};

// Reads the text (not necessarily ended by a zero); false with data->error
// (and the line and column for malformed JSON) when it is refused.
bool read_sheet_data(const char* text, int64_t length, sheet_data* data);
