// The cover search as a filter for the exact-solver comparison
// (cover_reference.py): frames as text on standard input, one result a line.
//   input:  WIDTH HEIGHT, then HEIGHT rows of '.' (transparent) and '#'
//   output: SPRITES LOWER_BOUND PROVEN
#include "sprites/frame_cover.h"

#include <cstdio>
#include <memory>
#include <vector>

int main()
{
    std::unique_ptr<cover_memory> memory(new cover_memory);
    std::unique_ptr<sprite_tile_store> store(new sprite_tile_store);
    std::unique_ptr<frame_cover> cover(new frame_cover);
    int width = 0;
    int height = 0;
    while (std::scanf("%d %d", &width, &height) == 2) {
        if (width < 1 || height < 1 || width > FRAME_MOST_SIDE || height > FRAME_MOST_SIDE) {
            return 1;
        }
        std::vector<uint16_t> pixels(static_cast<size_t>(width) * height, 0);
        std::vector<char> row(FRAME_MOST_SIDE + 2);
        for (int y = 0; y < height; ++y) {
            if (std::scanf("%256s", row.data()) != 1) {
                return 1;
            }
            for (int x = 0; x < width; ++x) {
                pixels[static_cast<size_t>(y) * width + x] = row[static_cast<size_t>(x)] == '#' ? 1 : 0;
            }
        }
        clear_tile_store(store.get());
        const sprite_frame frame{pixels.data(), width, width, height, 0};
        cover_frame(&frame, store.get(), 50000000, memory.get(), cover.get());
        std::printf("%d %d %d\n", cover->sprite_count, cover->lower_bound, cover->proven ? 1 : 0);
    }
    return 0;
}
