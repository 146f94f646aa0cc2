// The bytes of the pack's outputs (formats: pack_outputs.h), into a byte
// sink (source/byte_sink.h) that carries them into a file as they are, or as
// C or GNU as text.
#pragma once

#include "pack/pack_memory.h"
#include "pack/pack_options.h"
#include "source/byte_sink.h"

#include <cstdint>

int64_t graphics_size(const pack_options* options, const pack_memory* memory);
int64_t palette_size(const pack_options* options, const pack_memory* memory);
int64_t shade_size();
int64_t map_size(const pack_picture* picture);

void emit_graphics(const pack_options* options, const pack_memory* memory, byte_sink* sink);
void emit_palettes(const pack_options* options, const pack_memory* memory, byte_sink* sink);
void emit_shades(const pack_memory* memory, byte_sink* sink);
void emit_map(const pack_options* options, const pack_picture* picture, byte_sink* sink);
