// Writes the fuzzer's starting corpus: small valid bitmaps of each kind the
// converter treats differently (plain, mirrored repeats for the map, mono
// values above 3, an empty image, a V5 header, a gap before the pixels) and
// one image just past the map's limit; and PNGs of every kind tilvex accepts
// and of every refusal. Usage: tilvex_fuzz_seeds DIRECTORY
#include "support/bmp_builder.h"
#include "support/png_builder.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// If the file cannot be opened the stream is already in a failed state, the write does nothing and
// the result is false.
bool write_seed(const std::string& directory, const std::string& name, const bytes& content)
{
    std::ofstream out(directory + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
    return static_cast<bool>(out);
}

// The standard fixes mt19937's sequence for a given seed, so the same seed gives the same palette
// on every platform. The mask keeps the low 24 bits and leaves the top byte 0.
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
    // The first two copies made the left-right and the both-ways flip. This one turns a tile top
    // to bottom, and the next repeats A unflipped, which completes the four combinations.
    copy_tile(&image, 2, 0, 2, 1, false, true);
    copy_tile(&image, 0, 0, 3, 1, false, false);
    return image;
}

// With 0 entries the file gets no palette: the truecolour and grey kinds need none, and the
// no-plte seed uses it to leave out one that is needed.
png_options png_kind(int depth, int entries, bool interlaced = false, int filter = 0)
{
    png_options options;
    options.bit_depth = depth;
    options.palette_entries = entries;
    options.interlaced = interlaced;
    options.filter = filter;
    return options;
}

// Brings the indices into 0 to colours - 1, so that they fit a low bit depth or a short palette:
// with 5 colours, index 13 becomes 3. colours must not be 0. Equal pixels stay equal, so mirrored
// tiles remain mirrored. The picture is taken by value, and the caller's own is unchanged.
picture below(picture image, int colours)
{
    for (uint8_t& index : image.indices) {
        index = static_cast<uint8_t>(index % colours);
    }
    return image;
}

// Builds the chunks of a valid PNG, lets edit spoil them and only then joins them into a file.
// edit is a plain function pointer, so the lambdas passed here cannot capture anything.
bytes edited_png(const picture& image, const png_options& options, void (*edit)(std::vector<png_chunk>*))
{
    std::vector<png_chunk> chunks = png_chunks(image, grey_palette(), options);
    edit(&chunks);
    return assemble_png(chunks);
}

bool write_png_seeds(const std::string& directory)
{
    const picture image = mirrored_repeats();
    const palette colors = random_palette(31);
    png_options many_chunks = png_kind(4, 16, false, -1);
    many_chunks.idat_chunks = 9;
    png_options ancillary = png_kind(8, 40);
    ancillary.ancillary = true;
    png_options truecolour = png_kind(8, 0);
    truecolour.color_type = 2;
    png_options greyscale_alpha = png_kind(8, 0);
    greyscale_alpha.color_type = 4;
    png_options grey16 = png_kind(16, 0);
    grey16.color_type = 0;
    picture bad_index = below(image, 4);
    // The other indices are 0 to 3, so this one pixel decides. Index 20 has an entry in the
    // 256-entry palette but none in the 12-entry one, which gives the two seeds made from this
    // picture different faults.
    bad_index.set(9, 3, 20);
    bool ok = true;
    ok = ok && write_seed(directory, "png-1bit.png", make_png(below(image, 2), colors, png_kind(1, 2)));
    ok = ok && write_seed(directory, "png-2bit.png", make_png(below(image, 4), colors, png_kind(2, 4, false, 4)));
    ok = ok && write_seed(directory, "png-4bit.png", make_png(image, colors, png_kind(4, 16, false, 1)));
    ok = ok && write_seed(directory, "png-8bit-256.png", make_png(image, colors, png_kind(8, 256, false, 3)));
    ok = ok && write_seed(directory, "png-adam7-4bit.png", make_png(image, colors, png_kind(4, 16, true, -1)));
    ok = ok && write_seed(directory, "png-adam7-1bit.png", make_png(below(image, 2), colors, png_kind(1, 2, true)));
    ok = ok && write_seed(directory, "png-adam7-8bit.png", make_png(image, colors, png_kind(8, 16, true, 2)));
    ok = ok && write_seed(directory, "png-many-idat.png", make_png(image, colors, many_chunks));
    ok = ok && write_seed(directory, "png-ancillary.png", make_png(image, colors, ancillary));
    // Four bits could name 16 entries, but the palette holds five; the indices are cut to 0 to 4
    // so that each has its entry.
    ok = ok && write_seed(directory, "png-palette-5.png", make_png(below(image, 5), colors, png_kind(4, 5)));
    // One column of 8208 / 8 = 1,026 tiles.
    ok = ok && write_seed(directory, "png-map-limit.png", make_png(random_picture(8, 8208, 8), colors, png_kind(4, 16)));
    ok = ok && write_seed(directory, "png-refused-truecolour.png", make_png(image, colors, truecolour));
    ok = ok && write_seed(directory, "png-refused-grey-alpha.png", make_png(image, colors, greyscale_alpha));
    ok = ok && write_seed(directory, "png-refused-16bit.png", make_png(image, colors, grey16));
    ok = ok && write_seed(directory, "png-refused-index.png", make_png(bad_index, colors, png_kind(8, 256)));
    ok = ok && write_seed(directory, "png-refused-beyond-palette.png", make_png(bad_index, colors, png_kind(8, 12)));
    // A width of 12 is one and a half tiles.
    ok = ok && write_seed(directory, "png-refused-size.png", make_png(random_picture(12, 8, 1), colors, png_kind(4, 16)));
    // The first chunk is the header: width in bytes 0 to 3, height in bytes 4 to 7, highest byte
    // first. Byte 1 therefore counts in units of 65,536.
    ok = ok && write_seed(directory, "png-refused-too-large.png",
                          edited_png(image, png_kind(4, 16), [](std::vector<png_chunk>* chunks) {
                              (*chunks)[0].data[1] = 1; // width 65,536 + 32
                          }));
    // Bytes 2 and 6 count in units of 256, so 0x10 adds 4,096 to the width of 32 and to the height
    // of 16. The image data still holds the small picture.
    ok = ok && write_seed(directory, "png-refused-interlace-bound.png",
                          edited_png(image, png_kind(4, 16, true), [](std::vector<png_chunk>* chunks) {
                              (*chunks)[0].data[2] = 0x10; // 4,128 x 4,112
                              (*chunks)[0].data[6] = 0x10;
                          }));
    ok = ok && write_seed(directory, "png-refused-no-plte.png", make_png(image, colors, png_kind(4, 0)));
    ok = ok && write_seed(directory, "png-refused-no-iend.png",
                          edited_png(image, png_kind(4, 16), [](std::vector<png_chunk>* chunks) { chunks->pop_back(); }));
    // Chunk 2 is the image data, after header and palette. Its first byte opens the zlib stream,
    // and the low four bits name the method: 0x7F makes that 15, where deflate is 8.
    ok = ok && write_seed(directory, "png-refused-zlib.png",
                          edited_png(image, png_kind(4, 16), [](std::vector<png_chunk>* chunks) {
                              (*chunks)[2].data[0] = 0x7F;
                          }));
    ok = ok && write_seed(directory, "png-refused-chunk-order.png",
                          edited_png(image, png_kind(4, 16), [](std::vector<png_chunk>* chunks) {
                              // Puts a second copy of the header chunk just before the end chunk.
                              // insert allows a source element from the same vector.
                              chunks->insert(chunks->end() - 1, chunks->front());
                          }));
    bytes crc = make_png(image, colors, png_kind(4, 16));
    // The file ends with 4 bytes of image data CRC and 12 of the end chunk, so size - 20 is the
    // fourth byte from the end of the data itself.
    crc[crc.size() - 20] ^= 0x08; // inside the image data: its CRC no longer matches
    ok = ok && write_seed(directory, "png-refused-crc.png", crc);
    bytes cut = make_png(image, colors, png_kind(4, 16));
    // Cuts off the 12-byte end chunk, the 4-byte CRC before it and the last 14 bytes of image
    // data.
    cut.resize(cut.size() - 30);
    ok = ok && write_seed(directory, "png-refused-truncated.png", cut);
    return ok;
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
    // The pixels start 24 bytes later than the headers and palette alone would put them, so a
    // reader has to follow the offset stored in the file.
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
    // Reached only when all the bitmaps were written; a failure in either group ends in the same
    // message and status 1.
    ok = ok && write_png_seeds(directory);
    if (!ok) {
        std::fprintf(stderr, "tilvex_fuzz_seeds: cannot write into '%s'\n", directory.c_str());
        return 1;
    }
    return 0;
}
