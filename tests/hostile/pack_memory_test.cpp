// tilvex-pack's memory is bounded by the console, not by the pictures: three
// RLE8 bitmaps of 65528 x 65528 pixels (a few hundred bytes each, their rows
// ended early) pack with a peak resident size under 64 MiB, the child's own
// figure as the system counts it (wait4). A memory bound, not a time.
#include "hostile/hostile_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// An RLE8 bitmap of side x side pixels: runs of 255 pixels along the bottom
// row, then the end of the bitmap, the rest of it palette entry 0.
bytes rle8_giant(uint32_t side, uint8_t seed)
{
    bytes pixels;
    for (int run = 0; run < 64; ++run) {
        pixels.push_back(255);
        pixels.push_back(static_cast<uint8_t>((run + seed) % 16));
    }
    pixels.push_back(0);
    pixels.push_back(1);
    const uint32_t palette_bytes = 256 * 4;
    const uint32_t offset = 14 + 40 + palette_bytes;
    bytes file(offset, 0);
    file[0] = 'B';
    file[1] = 'M';
    put_u32(&file, 2, offset + static_cast<uint32_t>(pixels.size()));
    put_u32(&file, 10, offset);
    put_u32(&file, 14, 40);
    put_u32(&file, 18, side);
    put_u32(&file, 22, side);
    put_u16(&file, 26, 1);
    put_u16(&file, 28, 8);
    put_u32(&file, 30, 1); // BI_RLE8
    put_u32(&file, 34, static_cast<uint32_t>(pixels.size()));
    put_u32(&file, 46, 256);
    for (uint32_t n = 0; n < 256; ++n) {
        file[54 + 4 * n] = static_cast<uint8_t>(n * 16);
        file[54 + 4 * n + 1] = static_cast<uint8_t>(n * 8);
        file[54 + 4 * n + 2] = static_cast<uint8_t>(255 - n);
    }
    file.insert(file.end(), pixels.begin(), pixels.end());
    return file;
}

TEST(pack_memory, three_giant_pictures_stay_under_64_mib)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's shadow memory is no measure of the program's own";
#endif
    scratch_dir dir;
    std::vector<std::string> args = {TILVEX_PACK_BINARY, "-o", "level"};
    for (int n = 0; n < 3; ++n) {
        const std::string name = "giant" + std::to_string(n) + ".bmp";
        dir.write(name, rle8_giant(65528, static_cast<uint8_t>(n)));
        args.push_back(name);
    }
    const pid_t pid = fork();
    if (pid == 0) {
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet < 0 || chdir(dir.path().c_str()) != 0) {
            _exit(126);
        }
        dup2(quiet, 1);
        dup2(quiet, 2);
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    ASSERT_EQ(pid, wait4(pid, &status, 0, &usage));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
    EXPECT_LT(usage.ru_maxrss, 64L * 1024) << "peak resident size in KiB";
    for (int n = 0; n < 3; ++n) {
        const std::string map = dir.file("level.giant" + std::to_string(n) + ".map");
        EXPECT_EQ(static_cast<uintmax_t>(8191) * 8191 * 2, std::filesystem::file_size(map));
    }
}

} // namespace
