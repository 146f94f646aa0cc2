/*
 * Encodes a picture of colour indices as a PNG file in a choice of colour types, bit depths,
 * filters and interlacing. The pixels become raw scanlines, these are filtered and compressed with
 * zlib, and the result is cut into IDAT chunks. png_chunks returns the chunks as a list and
 * assemble_png adds signature, lengths and CRCs, so a test can change the list in between and
 * still get matching CRCs. make_png does both steps at once.
 */
#include "support/png_builder.h"

#include <zlib.h>

#include <cstdlib>

namespace {

// PNG stores its numbers with the high byte first, unlike BMP.
void put_be32(bytes* out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        out->push_back(static_cast<uint8_t>(value >> shift));
    }
}

// Grey (0) and indexed (3) pictures have one sample a pixel and fall to the default.
int channels(int color_type)
{
    switch (color_type) {
    case 2:
        return 3;
    case 4:
        return 2;
    case 6:
        return 4;
    default:
        return 1;
    }
}

// The samples of pixel (x, y): the index for an indexed picture, otherwise
// grey or colour levels made from it and full alpha.
void pixel_samples(const picture& image, int x, int y, int color_type, int depth, std::vector<uint32_t>* samples)
{
    uint32_t index = image.at(x, y);
    uint32_t top = (1u << depth) - 1;
    samples->clear();
    if (color_type == 3) {
        // The index goes out unscaled, so it has to fit the bit depth; a larger one would run into
        // its neighbour's bits when packed.
        samples->push_back(index);
        return;
    }
    // Scales 0-15 to the sample's full range: index 5 at depth 8 gives 5 * 255 / 15 = 85. At depth
    // 1 only index 15 gives 1, as the division rounds down.
    uint32_t level = index * top / 15;
    for (int c = 0; c < channels(color_type); ++c) {
        bool alpha = (color_type == 4 && c == 1) || (color_type == 6 && c == 3);
        samples->push_back(alpha ? top : level);
    }
}

// One unfiltered scanline of the pixels at x = x0, x0 + dx, ... of row y.
bytes raw_scanline(const picture& image, int y, int x0, int dx, const png_options& options)
{
    bytes line;
    uint32_t acc = 0;
    int bits = 0;
    std::vector<uint32_t> samples;
    for (int x = x0; x < image.width; x += dx) {
        pixel_samples(image, x, y, options.color_type, options.bit_depth, &samples);
        for (uint32_t sample : samples) {
            if (options.bit_depth == 16) {
                line.push_back(static_cast<uint8_t>(sample >> 8));
                line.push_back(static_cast<uint8_t>(sample));
                continue;
            }
            // Samples are packed from the high bits down: 3 and then 10 at depth 4 give 0x3A.
            // Depths 1, 2, 4 and 8 all divide 8, so the count hits 8 exactly.
            acc = acc << options.bit_depth | sample;
            bits += options.bit_depth;
            if (bits == 8) {
                line.push_back(static_cast<uint8_t>(acc));
                acc = 0;
                bits = 0;
            }
        }
    }
    // A row ends on a byte boundary, with the unused low bits zero: a lone 3 at depth 4 gives
    // 0x30.
    if (bits > 0) {
        line.push_back(static_cast<uint8_t>(acc << (8 - bits)));
    }
    return line;
}

uint8_t paeth(int a, int b, int c)
{
    int p = a + b - c;
    int pa = std::abs(p - a);
    int pb = std::abs(p - b);
    int pc = std::abs(p - c);
    // Picks the neighbour closest to a + b - c, and ties go to a, then b; a decoder must break
    // them the same way. For a = 10, b = 20, c = 12 the estimate is 18, so b is chosen.
    return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : (pb <= pc ? b : c));
}

void append_filtered(const bytes& line, const bytes& previous, int type, size_t bpp, bytes* out)
{
    out->push_back(static_cast<uint8_t>(type));
    for (size_t i = 0; i < line.size(); ++i) {
        // Neighbours outside the picture count as 0: a and c in the first pixel, b and c in the
        // first row, which is marked by an empty previous.
        int a = i >= bpp ? line[i - bpp] : 0;
        int b = previous.empty() ? 0 : previous[i];
        int c = i >= bpp && !previous.empty() ? previous[i - bpp] : 0;
        int predicted = 0;
        switch (type) {
        case 1:
            predicted = a;
            break;
        case 2:
            predicted = b;
            break;
        case 3:
            predicted = (a + b) / 2;
            break;
        case 4:
            predicted = paeth(a, b, c);
            break;
        default:
            break;
        }
        // The difference wraps modulo 256, so 5 less a prediction of 10 is stored as 251, and
        // adding 10 gives 5 again.
        out->push_back(static_cast<uint8_t>(line[i] - predicted));
    }
}

// The filtered scanlines of the image data, before compression.
bytes filtered_image(const picture& image, const png_options& options)
{
    struct pass {
        int x0, y0, dx, dy;
    };
    const pass adam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    const pass whole = {0, 0, 1, 1};
    const int pass_count = options.interlaced ? 7 : 1;
    // Filters look back a whole pixel in bytes, but at least one byte: 8 for 16-bit colour with
    // alpha, 1 for depths below 8.
    size_t bpp = static_cast<size_t>(std::max(1, channels(options.color_type) * options.bit_depth / 8));
    bytes out;
    int line_number = 0;
    for (int p = 0; p < pass_count; ++p) {
        const pass& at = options.interlaced ? adam7[p] : whole;
        // A pass without columns must give no lines at all; otherwise its rows would each add a
        // lone filter byte. Passes without rows end by themselves, as the loop over y does not
        // run.
        if (at.x0 >= image.width) {
            continue;
        }
        // Starts empty for each pass, because the passes are filtered as separate images.
        bytes previous;
        for (int y = at.y0; y < image.height; y += at.dy) {
            bytes line = raw_scanline(image, y, at.x0, at.dx, options);
            // A negative option cycles through the five filters line by line, and the count runs
            // on across passes.
            int type = options.filter >= 0 ? options.filter : line_number % 5;
            append_filtered(line, previous, type, bpp, &out);
            // The unfiltered line is kept, since the filters predict from raw bytes.
            previous = line;
            ++line_number;
        }
    }
    return out;
}

png_chunk text_chunk(const std::string& keyword, const std::string& text)
{
    png_chunk chunk{"tEXt", {}};
    chunk.data.assign(keyword.begin(), keyword.end());
    chunk.data.push_back(0);
    chunk.data.insert(chunk.data.end(), text.begin(), text.end());
    return chunk;
}

} // namespace

uint32_t extra_palette_color(int n)
{
    // The odd multiplier gives every n below 2^24 its own 24-bit colour; n = 16 gives 0xE05087.
    return (0x3A5F17u * static_cast<uint32_t>(n + 1)) & 0xFFFFFFu;
}

uint32_t png_chunk_crc(const png_chunk& chunk)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(chunk.type.data()), 4);
    // An empty vector may hand over a null pointer, for which crc32 returns its start value and
    // would drop the type's CRC. IEND is such a chunk. The length field is not part of the CRC.
    if (!chunk.data.empty()) {
        crc = crc32(crc, chunk.data.data(), static_cast<uInt>(chunk.data.size()));
    }
    return static_cast<uint32_t>(crc);
}

std::vector<png_chunk> png_chunks(const picture& image, const palette& colors, const png_options& options)
{
    std::vector<png_chunk> chunks;
    png_chunk header{"IHDR", {}};
    put_be32(&header.data, static_cast<uint32_t>(image.width));
    put_be32(&header.data, static_cast<uint32_t>(image.height));
    header.data.push_back(static_cast<uint8_t>(options.bit_depth));
    header.data.push_back(static_cast<uint8_t>(options.color_type));
    header.data.push_back(0); // deflate
    header.data.push_back(0); // adaptive filtering
    header.data.push_back(options.interlaced ? 1 : 0);
    chunks.push_back(header);
    if (options.ancillary) {
        png_chunk gamma{"gAMA", {}};
        put_be32(&gamma.data, 45455);
        chunks.push_back(gamma);
        chunks.push_back(text_chunk("Software", "tilvex tests"));
    }
    // PLTE has to come before tRNS and the image data, so the order of these blocks matters. Zero
    // entries leave the chunk out.
    if (options.palette_entries > 0) {
        png_chunk plte{"PLTE", {}};
        for (int n = 0; n < options.palette_entries; ++n) {
            uint32_t color = n < 16 ? colors[static_cast<size_t>(n)] : extra_palette_color(n);
            plte.data.push_back(static_cast<uint8_t>(color >> 16));
            plte.data.push_back(static_cast<uint8_t>(color >> 8));
            plte.data.push_back(static_cast<uint8_t>(color));
        }
        chunks.push_back(plte);
    }
    if (options.ancillary && options.color_type == 3 && options.palette_entries > 0) {
        png_chunk transparency{"tRNS", {0, 128}};
        // At most two alpha values, and never more than there are palette entries.
        transparency.data.resize(static_cast<size_t>(std::min(2, options.palette_entries)));
        chunks.push_back(transparency);
    }
    bytes raw = filtered_image(image, options);
    // Room for the worst case; compress2 then replaces packed_size by the real length, to which
    // the buffer is cut.
    uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
    bytes packed(packed_size);
    compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()), options.compression_level);
    packed.resize(packed_size);
    const size_t pieces = std::max<size_t>(1, std::min(static_cast<size_t>(std::max(1, options.idat_chunks)), packed.size()));
    // Rounded up so that the pieces cover everything: 10 bytes in 4 pieces give 3, 3, 3 and 1.
    const size_t piece = (packed.size() + pieces - 1) / pieces;
    for (size_t start = 0, n = 0; n < pieces; ++n, start += piece) {
        // Rounding up can use the data before the pieces run out: 10 bytes in 7 pieces of 2 leave
        // the last two empty, and the limits keep begin and end inside the buffer.
        size_t begin = std::min(start, packed.size());
        size_t end = std::min(start + piece, packed.size());
        chunks.push_back(png_chunk{"IDAT", bytes(packed.begin() + static_cast<long>(begin), packed.begin() + static_cast<long>(end))});
    }
    if (options.ancillary) {
        chunks.push_back(text_chunk("Comment", "after the image data"));
    }
    chunks.push_back(png_chunk{"IEND", {}});
    return chunks;
}

bytes assemble_png(const std::vector<png_chunk>& chunks)
{
    bytes file = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    for (const png_chunk& chunk : chunks) {
        // The length counts the data alone, without type and CRC.
        put_be32(&file, static_cast<uint32_t>(chunk.data.size()));
        file.insert(file.end(), chunk.type.begin(), chunk.type.end());
        file.insert(file.end(), chunk.data.begin(), chunk.data.end());
        put_be32(&file, png_chunk_crc(chunk));
    }
    return file;
}

bytes make_png(const picture& image, const palette& colors, const png_options& options)
{
    return assemble_png(png_chunks(image, colors, options));
}

// The palette expected after conversion to 16 entries: those the PNG lacks are black, so with 4
// entries colours 4 to 15 are 0.
palette png_palette_as_bmp(const palette& colors, int palette_entries)
{
    palette result{};
    for (int n = 0; n < 16 && n < palette_entries; ++n) {
        result[static_cast<size_t>(n)] = colors[static_cast<size_t>(n)];
    }
    return result;
}
