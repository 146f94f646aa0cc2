// Writes the sprite benchmark's sheet: a 4-bit bitmap of 16 x 16 frames of
// 32 x 32 pixels (512 x 512) on colour 0 (black, the sheet's transparent
// colour for tilvex-pack --color-zero 000000). As in an animation sheet, the
// frames are 24 poses (each two to four seeded blobs of the colours 1-15 in
// a 24 x 24 box) moved by 0 or 8 pixels each way and mirrored at random,
// so that its tiles fit the console both as sprites and as a background.
//
//   make_sprite_sheet SEED OUT.bmp
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

constexpr int FRAMES_WIDE = 16;
constexpr int FRAME_SIDE = 32;
constexpr int SIDE = FRAMES_WIDE * FRAME_SIDE;

void put(std::vector<unsigned char>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<unsigned char>((value >> (8 * i)) & 0xFF));
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_sprite_sheet SEED OUT.bmp\n");
        return 2;
    }
    std::mt19937 random(static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10)));
    std::vector<unsigned char> pixels(static_cast<size_t>(SIDE) * SIDE, 0);
    constexpr int POSES = 24;
    constexpr int POSE_SIDE = 24;
    std::vector<unsigned char> poses(static_cast<size_t>(POSES) * POSE_SIDE * POSE_SIDE, 0);
    for (int p = 0; p < POSES; ++p) {
        unsigned char* pose = poses.data() + static_cast<size_t>(p) * POSE_SIDE * POSE_SIDE;
        const int blobs = 2 + static_cast<int>(random() % 3);
        for (int b = 0; b < blobs; ++b) {
            const int cx = 5 + static_cast<int>(random() % 14), cy = 5 + static_cast<int>(random() % 14);
            const int rx = 2 + static_cast<int>(random() % 4), ry = 2 + static_cast<int>(random() % 4);
            const unsigned char colour = static_cast<unsigned char>(1 + random() % 15);
            for (int y = 0; y < POSE_SIDE; ++y) {
                for (int x = 0; x < POSE_SIDE; ++x) {
                    if ((x - cx) * (x - cx) * ry * ry + (y - cy) * (y - cy) * rx * rx <= rx * rx * ry * ry) {
                        pose[y * POSE_SIDE + x] = colour;
                    }
                }
            }
        }
    }
    for (int f = 0; f < FRAMES_WIDE * FRAMES_WIDE; ++f) {
        const int fx = (f % FRAMES_WIDE) * FRAME_SIDE, fy = (f / FRAMES_WIDE) * FRAME_SIDE;
        const unsigned char* pose = poses.data() + static_cast<size_t>(f % POSES) * POSE_SIDE * POSE_SIDE;
        const int dx = 8 * static_cast<int>(random() % 2), dy = 8 * static_cast<int>(random() % 2);
        const bool mirrored = random() % 2 == 0;
        for (int y = 0; y < POSE_SIDE; ++y) {
            for (int x = 0; x < POSE_SIDE; ++x) {
                const unsigned char value = pose[y * POSE_SIDE + (mirrored ? POSE_SIDE - 1 - x : x)];
                pixels[static_cast<size_t>(fy + dy + y) * SIDE + fx + dx + x] = value;
            }
        }
    }
    std::vector<unsigned char> file;
    const uint32_t row_bytes = SIDE / 2;
    const uint32_t offset = 14 + 40 + 16 * 4;
    file.push_back('B');
    file.push_back('M');
    put(file, offset + row_bytes * SIDE, 4);
    put(file, 0, 4);
    put(file, offset, 4);
    put(file, 40, 4);
    put(file, SIDE, 4);
    put(file, SIDE, 4);
    put(file, 1, 2);
    put(file, 4, 2);
    put(file, 0, 4);
    put(file, row_bytes * SIDE, 4);
    put(file, 2835, 4);
    put(file, 2835, 4);
    put(file, 16, 4);
    put(file, 0, 4);
    for (uint32_t i = 0; i < 16; ++i) { // black, then colours spread over the 12-bit range
        const uint32_t red = i == 0 ? 0 : (i * 97) % 256, green = i == 0 ? 0 : (i * 53 + 40) % 256;
        const uint32_t blue = i == 0 ? 0 : (i * 151 + 90) % 256;
        put(file, blue | green << 8 | red << 16, 4);
    }
    for (int y = SIDE - 1; y >= 0; --y) { // bottom-up
        for (int x = 0; x < SIDE; x += 2) {
            file.push_back(static_cast<unsigned char>(pixels[static_cast<size_t>(y) * SIDE + x] << 4 |
                                                      pixels[static_cast<size_t>(y) * SIDE + x + 1]));
        }
    }
    std::FILE* out = std::fopen(argv[2], "wb");
    if (out == nullptr || std::fwrite(file.data(), 1, file.size(), out) != file.size() || std::fclose(out) != 0) {
        std::fprintf(stderr, "make_sprite_sheet: can't write '%s'\n", argv[2]);
        return 1;
    }
    return 0;
}
