// Frames for the cover tests, and an independent drawing of a cover.
#include "cover_support.h"

#include <cstring>

// Makes small frames, runs the cover search on them and redraws the result to check it. A frame
// starts blank, is painted, and goes to the search as a view that points into its own pixels, so
// the frame must outlive the view. cover_test_frame returns the cover with the store it was made
// against, and check_cover_shows_frame needs that pair because tile numbers from the store's count
// up mean the cover's new tiles.
sprite_frame test_frame::view() const
{
    return sprite_frame{pixels.data(), width, width, height, 0};
}

test_frame blank_frame(int32_t width, int32_t height)
{
    test_frame frame;
    frame.width = width;
    frame.height = height;
    frame.pixels.assign(static_cast<size_t>(width) * height, 0);
    return frame;
}

// Nothing is clipped, so the rectangle must lie inside the frame.
void fill_block(test_frame* frame, int32_t x, int32_t y, int32_t width, int32_t height, uint16_t value)
{
    for (int32_t row = y; row < y + height; ++row) {
        for (int32_t column = x; column < x + width; ++column) {
            frame->pixels[static_cast<size_t>(row) * frame->width + column] = value;
        }
    }
}

// Made on the first call and kept until the program ends; searches share it, so they must run one
// at a time.
cover_memory* shared_cover_memory()
{
    static std::unique_ptr<cover_memory> memory(new cover_memory);
    return memory.get();
}

covered cover_test_frame(const test_frame& frame, int64_t effort, const sprite_tile_store* store)
{
    covered result{std::unique_ptr<frame_cover>(new frame_cover), std::unique_ptr<sprite_tile_store>(new sprite_tile_store)};
    // The search works on a copy, which leaves the caller's store as it was.
    if (store != nullptr) {
        *result.store = *store;
    } else {
        clear_tile_store(result.store.get());
    }
    const sprite_frame view = frame.view();
    cover_frame(&view, result.store.get(), effort, shared_cover_memory(), result.cover.get());
    return result;
}

std::string check_cover_shows_frame(const test_frame& frame, const frame_cover& cover, const sprite_tile_store& store)
{
    // Drawn as the console would: each sprite's tile read through its flip,
    // colour zero showing nothing; where two sprites meet, both must agree.
    std::vector<int32_t> shown(frame.pixels.size(), -1);
    for (int32_t i = 0; i < cover.sprite_count; ++i) {
        const placed_sprite& sprite = cover.sprites[i];
        // With 5 tiles in the store, tile 4 is read from it and tile 6 is new_tiles[1].
        const sprite_tile& tile = sprite.tile < store.count ? store.tiles[sprite.tile]
                                                            : cover.new_tiles[sprite.tile - store.count];
        for (int32_t row = 0; row < 8; ++row) {
            for (int32_t column = 0; column < 8; ++column) {
                const int32_t from_row = (sprite.flip & SPRITE_FLIP_Y) ? 7 - row : row;
                const int32_t from_column = (sprite.flip & SPRITE_FLIP_X) ? 7 - column : column;
                const uint16_t value = tile.pixels[from_row * 8 + from_column];
                const int32_t x = sprite.x + column;
                const int32_t y = sprite.y + row;
                const bool inside = x >= 0 && y >= 0 && x < frame.width && y < frame.height;
                // Skipped before the edge test, so a sprite may hang over the frame's edge as long
                // as the overhang is transparent.
                if (value == 0) {
                    continue;
                }
                if (!inside) {
                    return "sprite " + std::to_string(i) + " shows a pixel outside the frame";
                }
                int32_t& at = shown[static_cast<size_t>(y) * frame.width + x];
                if (at >= 0 && at != value) {
                    return "sprites disagree at " + std::to_string(x) + "," + std::to_string(y);
                }
                at = value;
            }
        }
    }
    for (int32_t y = 0; y < frame.height; ++y) {
        for (int32_t x = 0; x < frame.width; ++x) {
            const uint16_t want = frame.pixels[static_cast<size_t>(y) * frame.width + x];
            const int32_t got = shown[static_cast<size_t>(y) * frame.width + x];
            // Colour zero is never drawn, so a place still at -1 is the only match for a
            // transparent pixel.
            if ((want == 0 && got >= 0) || (want != 0 && got != want)) {
                return "pixel " + std::to_string(x) + "," + std::to_string(y) + " is " + std::to_string(got) +
                       ", not " + std::to_string(want);
            }
        }
    }
    return "";
}
