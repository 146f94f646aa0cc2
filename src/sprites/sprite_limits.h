// The sprite facts every sprite file shares: the console's sprite size and
// limits, and the bounds of a frame the cover search takes.
#pragma once

#include <cstdint>

constexpr int32_t SPRITE_SIDE = 8; // every hardware sprite is 8 x 8 pixels
constexpr int32_t SPRITE_PIXELS = SPRITE_SIDE * SPRITE_SIDE;
constexpr int32_t FRAME_MOST_SPRITES = 128;      // the console's sprite table
constexpr int32_t LINE_MOST_SPRITES = 32;        // sprites the console shows on one line
constexpr int32_t SPRITE_MOST_TILES = 512;       // sprite tiles 0-511 (sprites have no bank bit)
constexpr int32_t SPRITE_TILE_MOST_COLOURS = 15; // colours of a tile besides colour zero
constexpr int32_t FRAME_MOST_SIDE = 256;         // a frame's width and height, each
// A frame coverable by 128 sprites has at most 128 x 64 opaque pixels.
constexpr int32_t FRAME_MOST_OPAQUE = FRAME_MOST_SPRITES * SPRITE_PIXELS;
// A sprite's top left lies at most 7 pixels above or left of a pixel it
// covers: the positions of one axis run from -7 to 255.
constexpr int32_t WINDOW_REACH = SPRITE_SIDE - 1;
constexpr int32_t WINDOW_POSITIONS = FRAME_MOST_SIDE + WINDOW_REACH;
