// The chunk walk in front of libspng (formats/png_stream) under each
// program's rules: what the decoder is served of a file, byte for byte, and
// where the walk stops. The file is read a byte at a time, so that every
// chunk boundary is met by a request of its own.
#include "formats/png_stream.h"

#include "support/png_builder.h"
#include "support/tool_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr png_stream_rules AS_IS = {false, false, false};
constexpr png_stream_rules TILVEX = {true, false, false};
constexpr png_stream_rules PACK = {true, true, true};

struct served {
    bytes data;
    png_stream_read last;
    png_stream stream;
};

served serve(const bytes& file, png_stream_rules rules)
{
    scratch_dir dir;
    dir.write("in.png", file);
    static unsigned char buffer[4096];
    read_window input{};
    served result{};
    EXPECT_TRUE(window_open(&input, dir.file("in.png").c_str(), buffer, sizeof buffer));
    start_png_stream(&result.stream, &input, rules);
    unsigned char byte = 0;
    while ((result.last = read_png_stream(&result.stream, &byte, 1)) == png_stream_served) {
        result.data.push_back(byte);
    }
    window_close(&input);
    return result;
}

std::vector<png_chunk> without(std::vector<png_chunk> chunks, bool keep_trns)
{
    std::vector<png_chunk> kept;
    for (const png_chunk& chunk : chunks) {
        const bool ancillary = (chunk.type[0] & 0x20) != 0;
        if (!ancillary || (keep_trns && chunk.type == "tRNS")) {
            kept.push_back(chunk);
        }
    }
    return kept;
}

std::vector<png_chunk> ancillary_chunks()
{
    png_options options;
    options.ancillary = true;
    options.idat_chunks = 2;
    return png_chunks(random_picture(16, 8, 3), grey_palette(), options);
}

TEST(PngStream, EachProgramIsServedTheChunksItsRulesKeep)
{
    const std::vector<png_chunk> chunks = ancillary_chunks();
    const bytes file = assemble_png(chunks);
    served as_is = serve(file, AS_IS);
    EXPECT_EQ(as_is.last, png_stream_ended);
    EXPECT_EQ(as_is.data, file);
    served tilvex = serve(file, TILVEX);
    EXPECT_EQ(tilvex.last, png_stream_ended);
    EXPECT_EQ(hex(tilvex.data), hex(assemble_png(without(chunks, false))));
    served pack = serve(file, PACK);
    EXPECT_EQ(pack.last, png_stream_ended);
    EXPECT_EQ(hex(pack.data), hex(assemble_png(without(chunks, true))));
    EXPECT_TRUE(pack.stream.ended_at_eof);
}

TEST(PngStream, AnAncillaryRunBetweenTwoImageChunksIsServed)
{
    // The chunks with a tEXt after the first of two IDATs: that one stays.
    const png_chunk text{"tEXt", bytes{'a', 0, 'b'}};
    std::vector<png_chunk> chunks;
    std::vector<png_chunk> expected;
    for (const png_chunk& chunk : ancillary_chunks()) {
        chunks.push_back(chunk);
        const bool ancillary = (chunk.type[0] & 0x20) != 0;
        if (!ancillary) {
            expected.push_back(chunk);
        }
        if (chunk.type == "IDAT" && expected.size() == 3) { // IHDR, PLTE, the first IDAT
            chunks.push_back(text);
            expected.push_back(text);
        }
    }
    ASSERT_EQ(expected[2].type, "IDAT");
    ASSERT_EQ(expected[4].type, "IDAT");
    served tilvex = serve(assemble_png(chunks), TILVEX);
    EXPECT_EQ(tilvex.last, png_stream_ended);
    EXPECT_EQ(hex(tilvex.data), hex(assemble_png(expected)));
}

TEST(PngStream, ABadCrcSteppedOverStopsOnlyWhereTheRulesCheckIt)
{
    const std::vector<png_chunk> chunks = ancillary_chunks();
    bytes file = assemble_png(chunks);
    // The last byte of the first tEXt chunk's CRC.
    size_t at = 8;
    for (const png_chunk& chunk : chunks) {
        at += 12 + chunk.data.size();
        if (chunk.type == "tEXt") {
            break;
        }
    }
    file[at - 1] ^= 0xFF;
    served pack = serve(file, PACK);
    EXPECT_EQ(pack.last, png_stream_stopped);
    EXPECT_TRUE(pack.stream.skipped_crc_bad);
    served tilvex = serve(file, TILVEX);
    EXPECT_EQ(tilvex.last, png_stream_ended);
    EXPECT_FALSE(tilvex.stream.skipped_crc_bad);
}

TEST(PngStream, ASecondPaletteStopsTheStreamAtIt)
{
    std::vector<png_chunk> chunks = png_chunks(random_picture(8, 8, 5));
    for (size_t n = 0; n < chunks.size(); ++n) {
        if (chunks[n].type == "PLTE") {
            chunks.insert(chunks.begin() + static_cast<long>(n) + 1, chunks[n]);
            break;
        }
    }
    for (png_stream_rules rules : {TILVEX, PACK}) {
        served result = serve(assemble_png(chunks), rules);
        EXPECT_EQ(result.last, png_stream_stopped);
        EXPECT_TRUE(result.stream.second_palette);
        // Served: the signature, IHDR and the first PLTE.
        EXPECT_EQ(result.data.size(), 8 + 25 + 12 + chunks[1].data.size());
    }
}

} // namespace
