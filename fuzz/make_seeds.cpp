// Writes the fuzzer's starting corpus: small valid bitmaps of each kind the
// converter treats differently (plain, mirrored repeats for the map, mono
// values above 3, an empty image, a V5 header, a gap before the pixels) and
// one image just past the map's limit. Usage: tilvex_fuzz_seeds DIRECTORY
#include "support/bmp_builder.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

bool write_seed(const std::string& directory, const std::string& name, const bytes& content)
{
    std::ofstream out(directory + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
    return static_cast<bool>(out);
}

palette random_palette(uint32_t seed)
{
    std::mt19937 random(seed);
    palette colors{};
    for (uint32_t& color : colors) {
        color = random() & 0xFFFFFFu;
    }
    return colors;
}

// Tiles A B / B mirrored left-right, A mirrored both ways, and a row of
// repeats, so that every flip the matcher knows appears once.
picture mirrored_repeats()
{
    picture image = random_picture(32, 16, 21);
    copy_tile(&image, 1, 0, 0, 1, true, false);
    copy_tile(&image, 0, 0, 1, 1, true, true);
    copy_tile(&image, 2, 0, 2, 1, false, true);
    copy_tile(&image, 0, 0, 3, 1, false, false);
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tilvex_fuzz_seeds DIRECTORY\n");
        return 2;
    }
    const std::string directory = argv[1];
    bmp_layout v5;
    v5.info_header_size = 124;
    bmp_layout gap;
    gap.gap_before_pixels = 24;
    bool ok = true;
    ok = ok && write_seed(directory, "plain-8x8.bmp", make_bmp(random_picture(8, 8, 1), random_palette(2)));
    ok = ok && write_seed(directory, "mirrored-32x16.bmp", make_bmp(mirrored_repeats()));
    ok = ok && write_seed(directory, "mono-16x16.bmp", make_bmp(random_picture(16, 16, 3)));
    ok = ok && write_seed(directory, "empty-0x8.bmp", make_bmp(blank_picture(0, 8)));
    ok = ok && write_seed(directory, "v5-header-16x8.bmp", make_bmp(random_picture(16, 8, 4), random_palette(5), v5));
    ok = ok && write_seed(directory, "gap-16x8.bmp", make_bmp(random_picture(16, 8, 6), grey_palette(), gap));
    ok = ok && write_seed(directory, "uniform-64x64.bmp", make_bmp(blank_picture(64, 64, 7)));
    ok = ok && write_seed(directory, "map-limit-8x8208.bmp", make_bmp(random_picture(8, 8208, 8)));
    if (!ok) {
        std::fprintf(stderr, "tilvex_fuzz_seeds: cannot write into '%s'\n", directory.c_str());
        return 1;
    }
    return 0;
}
