// A frame as the cover search reads it, and the tiles its sprites show.
#pragma once

#include "sprites/sprite_limits.h"

#include <cstdint>

// Row y of the frame starts at pixels + stride * y; a pixel equal to
// transparent is shown by no sprite. The caller's memory, read only.
struct sprite_frame {
    const uint16_t* pixels;
    int32_t stride;
    int32_t width;  // 1-256
    int32_t height; // 1-256
    uint16_t transparent;
};

// An 8 x 8 tile of pixel values, row by row; places outside the frame hold
// the transparent value.
struct sprite_tile {
    uint16_t pixels[SPRITE_PIXELS];
};

// Flips as the console's attribute bits 14 and 15 mean them.
constexpr uint8_t SPRITE_FLIP_X = 1;
constexpr uint8_t SPRITE_FLIP_Y = 2;

// The pixel value of a frame at (x, y), transparent outside it.
inline uint16_t frame_pixel(const sprite_frame* frame, int32_t x, int32_t y)
{
    if (x < 0 || y < 0 || x >= frame->width || y >= frame->height) {
        return frame->transparent;
    }
    return frame->pixels[static_cast<int64_t>(frame->stride) * y + x];
}
