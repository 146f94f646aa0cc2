/*
 * Predicts from the raw bytes of a PNG whether a conversion must succeed, be refused with a known
 * line, or be refused at all, and builds the BMP such a picture corresponds to. model_png walks
 * the chunks, judges the header, then the chunk order and palette, and then inflates, unfilters
 * and range-checks the pixels; the first test that settles the matter returns through with(). The
 * order of the tests is therefore part of the result. bmp_of_model relies on the size, colours and
 * pixels a `converts` verdict leaves in the model.
 */
#include "png_model.h"

#include "support/console_text.h"

#include <zlib.h>

#include <cstring>

namespace {

// Bounds the inflated scanlines, filter bytes included. The pixel vector spends a byte on each
// pixel, so at depth 1 it can grow to nearly eight times this.
constexpr uint64_t MOST_MODELLED_BYTES = 16u * 1024 * 1024;

uint32_t be32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// `data` points into the caller's file buffer, so a view is valid only as long as that buffer.
struct chunk_view {
    std::string type;
    const uint8_t* data;
    uint32_t length;
};

// The default case stands for colour type 3 at depth 16: the caller lets type 3 through to here at
// no other depth, and other unknown types not at all.
const char* kind_words(int color_type, int depth)
{
    const bool wide = depth == 16;
    switch (color_type) {
    case 0:
        return wide ? "16-bit greyscale" : "greyscale";
    case 2:
        return wide ? "16-bit truecolour" : "truecolour";
    case 4:
        return wide ? "16-bit greyscale with alpha" : "greyscale with alpha";
    case 6:
        return wide ? "16-bit truecolour with alpha" : "truecolour with alpha";
    default:
        return "16-bit indexed-colour";
    }
}

bool depth_is_valid(int color_type, int depth)
{
    switch (color_type) {
    case 0:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6:
        return depth == 8 || depth == 16;
    default:
        return false;
    }
}

// Takes the model by value, so whatever fields were filled before the verdict go back to the
// caller with it.
png_model with(png_model model, png_model::verdict outcome, const std::string& line = std::string())
{
    model.outcome = outcome;
    model.line = line;
    return model;
}

// Picks the neighbour nearest to a + b - c, with ties going to a, then b. For a=10, b=20, c=15 the
// estimate is 15, the distances are 5, 5 and 0, and c wins. Changing the tie order would decode
// different pixels.
int paeth(int a, int b, int c)
{
    int p = a + b - c;
    int pa = p > a ? p - a : a - p;
    int pb = p > b ? p - b : b - p;
    int pc = p > c ? p - c : c - p;
    return pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
}

} // namespace

png_model model_png(const uint8_t* file, size_t length)
{
    png_model model{};
    model.outcome = png_model::unsure;
    std::vector<chunk_view> chunks;
    size_t at = 8;
    bool ended = false;
    bool cut = false;
    bool crc_bad = false;
    while (!ended) {
        // Length, type and CRC take 12 bytes, the size of a chunk without data.
        if (at + 12 > length) {
            cut = true;
            break;
        }
        uint32_t size = be32(file + at);
        if (size > 0x7FFFFFFFu || at + 12 + size > length) {
            cut = true;
            break;
        }
        chunk_view chunk{std::string(reinterpret_cast<const char*>(file + at + 4), 4), file + at + 8, size};
        // The CRC covers the type and the data but not the length field, hence 4 + size bytes from
        // at + 4.
        uLong crc = crc32(0L, file + at + 4, 4 + size);
        if (crc != be32(file + at + 8 + size)) {
            // A bad CRC in the first chunk refuses at once, as the header cannot be believed.
            // Later ones are just noted, because the header tests below may still demand an exact
            // line.
            crc_bad = true;
            if (chunks.empty()) {
                return with(model, png_model::refuses);
            }
        }
        chunks.push_back(chunk);
        // The walk stops at IEND; bytes after it do not affect the verdict.
        ended = chunk.type == "IEND";
        at += 12 + size;
    }
    if (chunks.empty() || chunks[0].type != "IHDR" || chunks[0].length != 13) {
        return with(model, png_model::refuses);
    }
    const uint8_t* ihdr = chunks[0].data;
    model.width = be32(ihdr);
    model.height = be32(ihdr + 4);
    const int depth = ihdr[8];
    const int color_type = ihdr[9];
    const bool interlaced = ihdr[12] == 1;
    if (model.width == 0 || model.height == 0 || model.width > 0x7FFFFFFFu || model.height > 0x7FFFFFFFu ||
        ihdr[10] != 0 || ihdr[11] != 0 || ihdr[12] > 1) {
        return with(model, png_model::refuses);
    }
    // libspng refuses an IHDR whose depth does not fit its colour type;
    // tilvex then still names the kind where it is one of the five.
    const bool known_kind = color_type == 0 || color_type == 2 || color_type == 3 || color_type == 4 || color_type == 6;
    // Past this block the image is indexed with a depth other than 16. Truecolour at depth 8 gets
    // an exact line, while truecolour at depth 4 is merely refused.
    if (color_type != 3 || depth == 16) {
        if (known_kind && (depth_is_valid(color_type, depth) || depth == 16)) {
            return with(model, png_model::refuses_exactly,
                        png_not_indexed_line(kind_words(color_type, depth)));
        }
        return with(model, png_model::refuses);
    }
    if (!depth_is_valid(color_type, depth)) {
        return with(model, png_model::refuses);
    }
    // The order of these three tests decides which line is expected: a width of 70001 gives
    // PNG_BAD_SIZE although it is also too large.
    if (model.width % 8 != 0 || model.height % 8 != 0) {
        return with(model, png_model::refuses_exactly, PNG_BAD_SIZE);
    }
    // 65528 is the largest multiple of 8 below 65536.
    if (model.width > 65528 || model.height > 65528) {
        return with(model, png_model::refuses_exactly, PNG_TOO_LARGE);
    }
    // The product is taken in 64 bits. An interlaced 4096 x 4096 image is exactly 2^24 pixels and
    // passes; 4104 x 4096 does not.
    if (interlaced && uint64_t{model.width} * model.height > (uint64_t{1} << 24)) {
        return with(model, png_model::refuses_exactly, PNG_INTERLACED_TOO_LARGE);
    }
    // From here on the model decides exactly only for files of critical
    // chunks alone; libspng checks ancillary chunks by rules of their own.
    for (const chunk_view& chunk : chunks) {
        if (chunk.type != "IHDR" && chunk.type != "PLTE" && chunk.type != "IDAT" && chunk.type != "IEND") {
            model.has_ancillary = true;
        }
    }
    if (model.has_ancillary) {
        return with(model, png_model::unsure);
    }
    // Tested after the ancillary check, so a cut or corrupt file that also holds ancillary chunks
    // stays unsure.
    if (crc_bad || cut || !ended) {
        return with(model, png_model::refuses);
    }
    // Chunk order: one IHDR first, PLTE before the image data, the IDAT run
    // unbroken, IEND last.
    int plte = -1;
    // These are positions in `chunks`, with -1 for not seen. The unbroken run lets the inflating
    // step below join everything from first_idat to last_idat.
    int first_idat = -1;
    int last_idat = -1;
    for (size_t i = 1; i < chunks.size(); ++i) {
        const std::string& type = chunks[i].type;
        if (type == "IHDR") {
            return with(model, png_model::refuses);
        }
        if (type == "PLTE" && plte < 0 && first_idat < 0) {
            plte = static_cast<int>(i);
        } else if (type == "PLTE") {
            return with(model, png_model::unsure); // a second or late PLTE: libspng lets some pass
        }
        if (type == "IDAT") {
            if (first_idat < 0) {
                first_idat = static_cast<int>(i);
            } else if (last_idat != static_cast<int>(i) - 1) {
                return with(model, png_model::refuses);
            }
            last_idat = static_cast<int>(i);
        }
    }
    if (plte < 0) {
        return with(model, first_idat >= 0 ? png_model::refuses_exactly : png_model::refuses,
                    PNG_NO_PALETTE);
    }
    // A palette may not have more entries than the depth can address: depth 2 allows at most 4,
    // which is 12 bytes.
    const uint32_t entries = chunks[static_cast<size_t>(plte)].length / 3;
    if (chunks[static_cast<size_t>(plte)].length % 3 != 0 || entries == 0 || entries > 256 ||
        entries > (1u << depth) || first_idat < 0) {
        return with(model, png_model::refuses);
    }
    for (uint32_t n = 0; n < 16; ++n) {
        for (int c = 0; c < 3; ++c) {
            model.rgb[n][c] = n < entries ? chunks[static_cast<size_t>(plte)].data[3 * n + c] : 0;
        }
    }

    // The passes: the whole image, or Adam7's seven.
    struct pass {
        uint32_t x0, y0, dx, dy;
    };
    const pass adam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    const pass whole[1] = {{0, 0, 1, 1}};
    const pass* passes = interlaced ? adam7 : whole;
    const int pass_count = interlaced ? 7 : 1;
    uint64_t needed = 0;
    for (int p = 0; p < pass_count; ++p) {
        // Rounds up to count the columns a pass touches: width 8 in the second pass gives (8 - 4 +
        // 7) / 8 = 1. Both sides are nonzero multiples of 8 by now, so the subtraction cannot
        // wrap.
        uint64_t columns = (model.width - passes[p].x0 + passes[p].dx - 1) / passes[p].dx;
        uint64_t rows = (model.height - passes[p].y0 + passes[p].dy - 1) / passes[p].dy;
        if (model.width <= passes[p].x0 || model.height <= passes[p].y0) {
            continue;
        }
        // Each row is a filter byte plus its samples packed into whole bytes: 8 x 8 at depth 4
        // without interlacing needs 8 * (1 + 4) = 40.
        needed += rows * (1 + (columns * static_cast<uint64_t>(depth) + 7) / 8);
    }
    if (needed > MOST_MODELLED_BYTES) {
        return with(model, png_model::unsure);
    }

    byte_vector compressed;
    // The IDAT chunks carry one zlib stream that may be split at any byte, so they are joined
    // before inflating.
    for (int i = first_idat; i <= last_idat; ++i) {
        compressed.insert(compressed.end(), chunks[static_cast<size_t>(i)].data,
                          chunks[static_cast<size_t>(i)].data + chunks[static_cast<size_t>(i)].length);
    }
    // The spare byte makes a stream that holds more than the image show up as produced > needed.
    byte_vector raw(static_cast<size_t>(needed) + 1);
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        return with(model, png_model::unsure);
    }
    stream.next_in = compressed.data();
    stream.avail_in = static_cast<uInt>(compressed.size());
    stream.next_out = raw.data();
    stream.avail_out = static_cast<uInt>(raw.size());
    int result = inflate(&stream, Z_FINISH);
    size_t produced = raw.size() - stream.avail_out;
    bool trailing = stream.avail_in != 0;
    inflateEnd(&stream);
    if (result == Z_DATA_ERROR || result == Z_NEED_DICT || result == Z_MEM_ERROR) {
        return with(model, png_model::refuses);
    }
    // A stream that stops early without a data error is caught here by its missing bytes.
    if (produced < needed) {
        return with(model, png_model::refuses);
    }
    if (result != Z_STREAM_END || produced > needed || trailing) {
        return with(model, png_model::unsure); // more than the image: libspng's own choice
    }

    model.pixels.assign(static_cast<size_t>(model.width) * model.height, 0);
    size_t offset = 0;
    for (int p = 0; p < pass_count; ++p) {
        if (model.width <= passes[p].x0 || model.height <= passes[p].y0) {
            continue;
        }
        const uint32_t columns = (model.width - passes[p].x0 + passes[p].dx - 1) / passes[p].dx;
        const size_t line_bytes = (static_cast<size_t>(columns) * depth + 7) / 8;
        // Each pass is filtered as an image of its own, so the row above its first row counts as
        // zeros.
        byte_vector previous(line_bytes, 0);
        byte_vector line(line_bytes);
        for (uint32_t y = passes[p].y0; y < model.height; y += passes[p].dy) {
            const int filter = raw[offset++];
            if (filter > 4) {
                return with(model, png_model::refuses);
            }
            for (size_t i = 0; i < line_bytes; ++i) {
                // The left neighbour is one byte back, not one pixel, since a pixel here has at
                // most 8 bits.
                int a = i >= 1 ? line[i - 1] : 0;
                int b = previous[i];
                int c = i >= 1 ? previous[i - 1] : 0;
                int predicted = filter == 1 ? a : filter == 2 ? b : filter == 3 ? (a + b) / 2 : filter == 4 ? paeth(a, b, c) : 0;
                // The sum wraps modulo 256 as the filters require: 200 + 100 is stored as 44.
                line[i] = static_cast<uint8_t>(raw[offset + i] + predicted);
            }
            offset += line_bytes;
            for (uint32_t k = 0; k < columns; ++k) {
                size_t bit = static_cast<size_t>(k) * depth;
                // The leftmost pixel sits in the highest bits. At depth 2, pixel 1 of byte 0xB4 is
                // shifted by 8 - 2 - 2 = 4 and masked with 3, giving 3.
                uint32_t sample = (line[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1);
                model.pixels[static_cast<size_t>(y) * model.width + passes[p].x0 + k * passes[p].dx] =
                    static_cast<uint8_t>(sample);
            }
            previous = line;
        }
    }
    // An index must lie inside the palette and fit 4 bits: with 20 entries index 17 is refused,
    // with 5 entries index 5 is.
    const uint32_t limit = entries < 16 ? entries : 16;
    // Runs over the finished picture from the top left, so the reported pixel is the first in
    // reading order, also for interlaced files.
    for (uint32_t y = 0; y < model.height; ++y) {
        for (uint32_t x = 0; x < model.width; ++x) {
            uint32_t index = model.pixels[static_cast<size_t>(y) * model.width + x];
            if (index >= limit) {
                return with(model, png_model::refuses_exactly, png_index_line(x, y, index, entries));
            }
        }
    }
    return with(model, png_model::converts);
}

// Expects a model with the verdict `converts`: the width is then a multiple of 8, which makes rows
// whole multiples of 4 bytes without padding, and the indices are below 16. A 16 x 8 picture takes
// 54 + 64 + 64 = 182 bytes.
byte_vector bmp_of_model(const png_model& model)
{
    const size_t row_bytes = model.width / 2;
    byte_vector file(54 + 64 + row_bytes * model.height, 0);
    file[0] = 'B';
    file[1] = 'M';
    auto put32 = [&file](size_t offset, uint32_t value) {
        for (int k = 0; k < 4; ++k) {
            file[offset + static_cast<size_t>(k)] = static_cast<uint8_t>(value >> (8 * k));
        }
    };
    put32(2, static_cast<uint32_t>(file.size()));
    put32(10, 54 + 64);
    put32(14, 40);
    put32(18, model.width);
    put32(22, model.height);
    file[26] = 1;
    file[28] = 4;
    for (size_t n = 0; n < 16; ++n) {
        // Palette entries are stored blue, green, red; the fourth byte keeps its zero.
        file[54 + 4 * n] = model.rgb[n][2];
        file[54 + 4 * n + 1] = model.rgb[n][1];
        file[54 + 4 * n + 2] = model.rgb[n][0];
    }
    for (uint32_t y = 0; y < model.height; ++y) {
        // BMP rows run bottom up, so the top row y = 0 lands last in the file.
        uint8_t* row = &file[54 + 64 + row_bytes * (model.height - 1 - y)];
        for (uint32_t x = 0; x < model.width; ++x) {
            uint8_t index = model.pixels[static_cast<size_t>(y) * model.width + x];
            // The even pixel takes the high nibble. The OR depends on the buffer starting as
            // zeros.
            row[x / 2] = static_cast<uint8_t>(row[x / 2] | (x % 2 == 0 ? index << 4 : index));
        }
    }
    return file;
}
