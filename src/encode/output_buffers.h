// The sizes of the buffers the driver hands the output streams. A graphics
// file is written in pieces of 256 KiB, a few system calls per megabyte,
// without letting memory grow with the image; a pass may be granted a band
// of colour tiles of the widest bitmap (8 x 32,764 bytes) at once.
#pragma once

#include <cstdint>

constexpr int32_t GRAPHICS_BUFFER_BYTES = 256 * 1024;
constexpr int32_t PALETTE_BUFFER_BYTES = 64;
constexpr int32_t MAP_BUFFER_BYTES = 64 * 1024;
