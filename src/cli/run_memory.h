// tilvex's memory: every buffer of a run in one record, owned by the driver
// and passed down, so that no module keeps buffers of its own.
#pragma once

#include "cli/image_input.h"
#include "cli/tile_passes.h"
#include "encode/output_buffers.h"

struct tilvex_memory {
    input_memory input; // the read window and the PNG reader's rows
    alignas(64) unsigned char graphics[GRAPHICS_BUFFER_BYTES];
    alignas(64) unsigned char palette[PALETTE_BUFFER_BYTES];
    alignas(64) unsigned char map[MAP_BUFFER_BYTES];
    map_pass_memory map_pass; // -map: the unique tiles and a band's candidates
    image_refusal refusal;    // a refused input's lines, kept past its closing
};
