// The one home of every limit the programs share: what the console holds,
// the largest picture side, the longest output name. Messages are built
// from these, and every layer may use them (the lowest layer of all).
#pragma once

#include <cstdint>

// The figures that tilvex's fixed console lines print are macros too, so
// that those lines are made of them when the program is compiled.
#define TILVEX_LIMIT_TEXT(value) TILVEX_LIMIT_DIGITS(value)
#define TILVEX_LIMIT_DIGITS(value) #value
#define TILVEX_COLOR_CONSOLE_TILES 1024
#define TILVEX_BMP_LARGEST_SIDE 65535
#define TILVEX_OUTPUT_NAME_MOST_CHARACTERS 254

// The console.
constexpr int32_t COLOR_CONSOLE_TILES = TILVEX_COLOR_CONSOLE_TILES; // tiles the WonderSwan Color addresses (two banks)
constexpr int32_t MONO_CONSOLE_TILES = 512;                         // tiles the mono WonderSwan addresses (one bank)
constexpr int32_t CONSOLE_PALETTES = 16;                            // palettes in palette memory, colour and mono alike

// Pictures. A bitmap's header holds a side of up to 65,535 pixels; a picture
// cut into tiles has a side that is a multiple of 8, so at most 65,528.
constexpr int64_t BMP_LARGEST_SIDE = TILVEX_BMP_LARGEST_SIDE;
constexpr uint32_t TILED_LARGEST_SIDE = 65528;
// An interlaced PNG is complete only after its last pass and is held whole.
constexpr int64_t INTERLACED_MOST_PIXELS = int64_t{1} << 24; // 16,777,216: 4096 x 4096

// Output names: a path of at most 254 characters and its terminating zero.
constexpr int32_t OUTPUT_NAME_BYTES = TILVEX_OUTPUT_NAME_MOST_CHARACTERS + 1;
