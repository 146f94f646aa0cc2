// The picture fuzzer's starting corpus, generated: one small file of each
// BMP and PNG kind tilvex-pack reads (tilvex_fuzz_picture_seeds DIRECTORY).
#include "picture/picture_files.h"

#include <cstdio>
#include <string>

namespace {

// False when the file cannot be opened, for instance because the directory is missing: it is not
// created here. An existing file of that name is replaced.
bool write_seed(const std::string& directory, const std::string& name, const bytes& content)
{
    const std::string path = directory + "/" + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(content.data(), 1, content.size(), file) == content.size();
    // fclose stands first so that the file is closed even after a short write. Its result counts
    // too, since buffered bytes may fail to reach the disk only then.
    return std::fclose(file) == 0 && written;
}

// The defaults give an uncompressed, bottom-up bitmap with a 40-byte header. The masks are not set
// here: a caller that passes bmp_bitfields fills them in afterwards.
bmp_kind bitmap(int bits, uint32_t compression = bmp_rgb, uint32_t header = 40, bool top_down = false)
{
    bmp_kind kind;
    kind.bits = bits;
    kind.compression = compression;
    kind.header = header;
    kind.top_down = top_down;
    return kind;
}

// color_type is PNG's own number: 0 grey, 2 RGB, 3 indexed, 4 grey with alpha, 6 RGBA.
png_kind png(int color_type, int depth, bool interlaced = false, bool key = false)
{
    png_kind kind;
    kind.color_type = color_type;
    kind.depth = depth;
    kind.interlaced = interlaced;
    kind.key = key;
    return kind;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tilvex_fuzz_picture_seeds DIRECTORY\n");
        return 2;
    }
    const std::string directory = argv[1];
    const rgba_picture colours = make_picture(16, 16, 40, 1);
    const rgba_picture sixteen = make_picture(16, 16, 16, 2);
    const rgba_picture alpha = make_picture(16, 16, 40, 3, 0, true);
    const rgba_picture grey = make_picture(16, 16, 30, 4, 16);
    bmp_kind v5 = bitmap(32, bmp_bitfields, 124);
    v5.masks[0] = 0x00FF0000;
    v5.masks[1] = 0x0000FF00;
    v5.masks[2] = 0x000000FF;
    v5.masks[3] = 0xFF000000;
    // Five bits of red, six of green and five of blue: together the masks cover 0xFFFF without
    // overlap. The 555 seed below sets no masks, as 5-5-5 is what an uncompressed 16-bit bitmap
    // means.
    bmp_kind rgb565 = bitmap(16, bmp_bitfields, 40);
    rgb565.masks[0] = 0xF800;
    rgb565.masks[1] = 0x07E0;
    rgb565.masks[2] = 0x001F;
    // After the first failure the && skips the remaining seeds, so files written before it stay in
    // the directory and the exit status is 1.
    bool ok = true;
    ok = ok && write_seed(directory, "bmp-8bit.bmp", write_bmp(colours, bitmap(8)));
    ok = ok && write_seed(directory, "bmp-8bit-top-down.bmp", write_bmp(colours, bitmap(8, bmp_rgb, 40, true)));
    ok = ok && write_seed(directory, "bmp-24bit.bmp", write_bmp(colours, bitmap(24)));
    ok = ok && write_seed(directory, "bmp-24bit-top-down.bmp", write_bmp(colours, bitmap(24, bmp_rgb, 40, true)));
    ok = ok && write_seed(directory, "bmp-rle8.bmp", write_bmp(colours, bitmap(8, bmp_rle8)));
    // RLE4 stores 4-bit indices, 0 to 15, so this seed takes another picture than the 8-bit ones.
    ok = ok && write_seed(directory, "bmp-rle4.bmp", write_bmp(sixteen, bitmap(4, bmp_rle4)));
    ok = ok && write_seed(directory, "bmp-565.bmp", write_bmp(colours, rgb565));
    ok = ok && write_seed(directory, "bmp-555.bmp", write_bmp(colours, bitmap(16)));
    ok = ok && write_seed(directory, "bmp-32bit-v5-alpha.bmp", write_bmp(alpha, v5));
    ok = ok && write_seed(directory, "bmp-os2-8bit.bmp", write_bmp(colours, bitmap(8, bmp_rgb, 12)));
    ok = ok && write_seed(directory, "bmp-1bit.bmp", write_bmp(make_picture(16, 16, 2, 5), bitmap(1)));
    ok = ok && write_seed(directory, "png-rgb8.png", write_png(colours, png(2, 8)));
    // RGB has no alpha channel; the key names one colour that stands for transparent.
    ok = ok && write_seed(directory, "png-rgb8-key.png", write_png(alpha, png(2, 8, false, true)));
    ok = ok && write_seed(directory, "png-rgba8.png", write_png(alpha, png(6, 8)));
    ok = ok && write_seed(directory, "png-rgba8-adam7.png", write_png(alpha, png(6, 8, true)));
    ok = ok && write_seed(directory, "png-rgb16.png", write_png(colours, png(2, 16)));
    ok = ok && write_seed(directory, "png-grey16.png", write_png(grey, png(0, 16)));
    ok = ok && write_seed(directory, "png-grey-alpha8.png", write_png(alpha, png(4, 8)));
    ok = ok && write_seed(directory, "png-indexed8-trns.png", write_png(alpha, png(3, 8)));
    // Two-bit indices reach only 0 to 3, so this seed too has a picture of its own.
    ok = ok && write_seed(directory, "png-indexed2-adam7.png", write_png(make_picture(16, 16, 4, 6), png(3, 2, true)));
    if (!ok) {
        std::fprintf(stderr, "tilvex_fuzz_picture_seeds: cannot write into '%s'\n", directory.c_str());
        return 1;
    }
    return 0;
}
