// tilvex-pack's memory is bounded by the console, not by the pictures: three
// RLE8 bitmaps of 65528 x 65528 pixels (a few hundred bytes each, their rows
// ended early) pack with a peak resident size under 64 MiB, the child's own
// figure as the system counts it (wait4), and so does compressing the largest
// output a stream holds (a 64 KiB map). A memory bound, not a time.
#include "hostile/hostile_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// An RLE8 bitmap of width x height pixels: 64 runs (of 255 pixels at most)
// along the bottom row, then the end of the bitmap, the rest of it palette
// entry 0.
bytes rle8_picture(uint32_t width, uint32_t height, uint8_t seed)
{
    bytes pixels;
    const uint32_t run_length = width / 64 < 255 ? width / 64 : 255;
    for (int run = 0; run < 64; ++run) {
        pixels.push_back(static_cast<uint8_t>(run_length));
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
    put_u32(&file, 18, width);
    put_u32(&file, 22, height);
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

// Runs tilvex-pack in the directory: its exit status, and its peak resident
// size in KiB.
void run_measured(const scratch_dir& dir, std::vector<std::string> args, int* status_code, long* peak_kib)
{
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
    *status_code = WEXITSTATUS(status);
    *peak_kib = usage.ru_maxrss;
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
        dir.write(name, rle8_picture(65528, 65528, static_cast<uint8_t>(n)));
        args.push_back(name);
    }
    int status = -1;
    long peak_kib = 0;
    run_measured(dir, args, &status, &peak_kib);
    EXPECT_EQ(0, status);
    EXPECT_LT(peak_kib, 64L * 1024) << "peak resident size in KiB";
    for (int n = 0; n < 3; ++n) {
        const std::string map = dir.file("level.giant" + std::to_string(n) + ".map");
        EXPECT_EQ(static_cast<uintmax_t>(8191) * 8191 * 2, std::filesystem::file_size(map));
    }
}

TEST(pack_memory, compressing_a_64_kib_map_stays_under_64_mib)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's shadow memory is no measure of the program's own";
#endif
    // 256 x 128 tiles: a map of 32,768 two-byte entries, the most one
    // stream holds.
    scratch_dir dir;
    dir.write("wide.bmp", rle8_picture(2048, 1024, 3));
    for (const char* format : {"zx0", "lzsa2", "aplib"}) {
        int status = -1;
        long peak_kib = 0;
        run_measured(dir, {TILVEX_PACK_BINARY, "--compress", format, "-o", "wide", "wide.bmp"}, &status, &peak_kib);
        EXPECT_EQ(0, status) << format;
        EXPECT_LT(peak_kib, 64L * 1024) << format << ": peak resident size in KiB";
        EXPECT_TRUE(std::filesystem::exists(dir.file(std::string("wide.map.") + format))) << format;
    }
}

} // namespace
