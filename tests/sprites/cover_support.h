// Frames for the cover tests: drawn from text or planted, and a cover's
// sprites checked against the frame they show.
#pragma once

#include "sprites/frame_cover.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct test_frame {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint16_t> pixels; // 0 is transparent
    sprite_frame view() const;
};

test_frame blank_frame(int32_t width, int32_t height);
void fill_block(test_frame* frame, int32_t x, int32_t y, int32_t width, int32_t height, uint16_t value);

// One cover memory for the whole test binary (it is large).
cover_memory* shared_cover_memory();

struct covered {
    std::unique_ptr<frame_cover> cover;
    std::unique_ptr<sprite_tile_store> store;
};
// Covers the frame against a store (empty when none is given).
covered cover_test_frame(const test_frame& frame, int64_t effort, const sprite_tile_store* store = nullptr);

// "" when the sprites, drawn from the store and the new tiles in order,
// show exactly the frame's opaque pixels; else what differs and where.
std::string check_cover_shows_frame(const test_frame& frame, const frame_cover& cover, const sprite_tile_store& store);
