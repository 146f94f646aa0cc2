// libFuzzer entry for tilvex-pack's picture readers: the fuzzer's bytes
// become a file that open_picture and every band read, as tilvex-pack reads
// a picture. Checked after each run: the facts and every band's pixels keep
// their promises (sizes, colour values, indices within the palette), a
// refusal says why, the input is unchanged; and two independent decodings
// agree with the reader: a 24-bit BI_RGB bitmap and an RLE8 or RLE4 bitmap
// decoded here from their bytes, an 8-bit RGB or RGBA PNG decoded whole by
// libspng to RGBA8.
#include "fuzz_scratch.h"
#include "picture/picture_reader.h"

#include <spng.h>

#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Pictures the oracles decode whole, at most.
constexpr int64_t ORACLE_MOST_PIXELS = int64_t{1} << 20;

// Pixels read from one input, at most: a file of a few hundred bytes can
// claim 65528 x 65528 pixels (an RLE stream ended early), and reading all
// of them costs seconds under the fuzzer's instrumentation. The bands past
// the bound are left unread; the picture is closed part-way, as a refusal
// would close it.
constexpr int64_t READ_MOST_PIXELS = int64_t{1} << 22;

void check(bool holds, const char* promise)
{
    if (!holds) {
        std::fprintf(stderr, "tilvex picture fuzz: broke a promise: %s\n", promise);
        std::abort();
    }
}

uint32_t u32_at(const uint8_t* data, size_t offset)
{
    return static_cast<uint32_t>(data[offset]) | static_cast<uint32_t>(data[offset + 1]) << 8 |
           static_cast<uint32_t>(data[offset + 2]) << 16 | static_cast<uint32_t>(data[offset + 3]) << 24;
}

uint16_t nibbles(uint32_t red, uint32_t green, uint32_t blue)
{
    return static_cast<uint16_t>((red >> 4) << 8 | (green >> 4) << 4 | (blue >> 4));
}

// A 40-byte-header, BI_RGB, 24-bit bitmap's pixels straight from its bytes;
// empty when the file is not one (or too large to hold).
std::vector<uint16_t> plain_24_bit_pixels(const uint8_t* data, size_t size, const picture_facts& facts)
{
    if (size < 54 || data[0] != 'B' || data[1] != 'M' || u32_at(data, 14) != 40 || data[28] != 24 ||
        u32_at(data, 30) != 0 || int64_t{facts.width} * facts.height > ORACLE_MOST_PIXELS) {
        return {};
    }
    const bool top_down = static_cast<int32_t>(u32_at(data, 22)) < 0;
    const size_t offset = u32_at(data, 10);
    const size_t stride = (facts.width * 3 + 3) / 4 * 4;
    std::vector<uint16_t> pixels;
    for (uint32_t y = 0; y < facts.height; ++y) {
        const size_t stored = top_down ? y : facts.height - 1 - y;
        const uint8_t* row = data + offset + stored * stride;
        check(offset + (stored + 1) * stride <= size, "a bitmap read whole holds all its rows");
        for (uint32_t x = 0; x < facts.width; ++x) {
            pixels.push_back(nibbles(row[3 * x + 2], row[3 * x + 1], row[3 * x]));
        }
    }
    return pixels;
}

// An 8-bit RGB or RGBA PNG decoded whole by libspng; empty when the file is
// not one, or libspng refuses it whole (the reader must then have refused).
std::vector<uint16_t> rgba8_png_pixels(const uint8_t* data, size_t size, const picture_facts& facts, bool* refused)
{
    *refused = false;
    if (size < 8 || data[0] != 0x89 || int64_t{facts.width} * facts.height > ORACLE_MOST_PIXELS) {
        return {};
    }
    spng_ctx* context = spng_ctx_new(0);
    std::vector<uint16_t> pixels;
    spng_ihdr header{};
    if (spng_set_png_buffer(context, data, size) == 0 && spng_get_ihdr(context, &header) == 0 &&
        header.bit_depth == 8 && (header.color_type == 2 || header.color_type == 6)) {
        std::vector<uint8_t> image(static_cast<size_t>(facts.width) * facts.height * 4);
        if (spng_decode_image(context, image.data(), image.size(), SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) != 0) {
            *refused = true;
        } else {
            for (size_t i = 0; i < image.size(); i += 4) {
                pixels.push_back(image[i + 3] == 0 ? PICTURE_TRANSPARENT : nibbles(image[i], image[i + 1], image[i + 2]));
            }
        }
    }
    spng_ctx_free(context);
    return pixels;
}

// An RLE8 or RLE4 bitmap with a 40-byte header, decoded whole here by the
// documented rules, forward and into memory: its palette indices from the
// top row down, or empty when the stream breaks a rule. `applies` is false
// when the file is no such bitmap (or too large to hold).
std::vector<uint8_t> rle_indices(const uint8_t* data, size_t size, bool* applies)
{
    *applies = false;
    if (size < 54 || data[0] != 'B' || data[1] != 'M' || u32_at(data, 14) != 40) {
        return {};
    }
    const uint32_t compression = u32_at(data, 30);
    const uint32_t bits = static_cast<uint32_t>(data[28] | data[29] << 8);
    const int32_t width = static_cast<int32_t>(u32_at(data, 18));
    const int32_t stored_height = static_cast<int32_t>(u32_at(data, 22));
    if (!((compression == 1 && bits == 8) || (compression == 2 && bits == 4)) || width <= 0 || width % 8 != 0 ||
        stored_height == 0 || stored_height % 8 != 0 || stored_height < -65528 || stored_height > 65528 ||
        width > 65528 || int64_t{width} * std::abs(stored_height) > ORACLE_MOST_PIXELS) {
        return {};
    }
    *applies = true;
    const bool rle4 = compression == 2;
    const int32_t height = std::abs(stored_height);
    const bool top_down = stored_height < 0;
    std::vector<uint8_t> image(static_cast<size_t>(width) * height, 0);
    size_t at = u32_at(data, 10);
    int32_t x = 0;
    int32_t row = 0; // stored
    auto put = [&](uint8_t index) {
        const int32_t y = top_down ? row : height - 1 - row;
        image[static_cast<size_t>(y) * width + x] = index;
        ++x;
    };
    while (row < height) {
        if (at + 2 > size) {
            return {};
        }
        const uint32_t count = data[at];
        const uint32_t value = data[at + 1];
        at += 2;
        if (count > 0) {
            if (x + static_cast<int32_t>(count) > width) {
                return {};
            }
            for (uint32_t i = 0; i < count; ++i) {
                put(static_cast<uint8_t>(rle4 ? (i % 2 == 0 ? value >> 4 : value & 15) : value));
            }
        } else if (value == 0) {
            x = 0;
            ++row;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            if (at + 2 > size) {
                return {};
            }
            x += data[at];
            row += data[at + 1];
            at += 2;
            if (x > width || row >= height) {
                return {};
            }
        } else {
            const size_t bytes = rle4 ? (value + 1) / 2 : value;
            const size_t padded = (bytes + 1) / 2 * 2;
            if (x + static_cast<int32_t>(value) > width || at + padded > size) {
                return {};
            }
            for (uint32_t i = 0; i < value; ++i) {
                put(static_cast<uint8_t>(rle4 ? (i % 2 == 0 ? data[at + i / 2] >> 4 : data[at + i / 2] & 15)
                                              : data[at + i]));
            }
            at += padded;
        }
    }
    return image;
}

// The reader refused an RLE stream itself (not its header or palette).
bool refused_the_stream(const char* detail)
{
    return std::strncmp(detail, "RLE", 3) == 0 || std::strncmp(detail, "the RLE", 7) == 0 ||
           std::strncmp(detail, "an RLE", 6) == 0;
}

picture_reader* the_reader()
{
    static picture_reader* reader = static_cast<picture_reader*>(std::calloc(1, sizeof(picture_reader)));
    check(reader != nullptr, "the reader's memory is there");
    return reader;
}

void check_refusal(const picture_reader* reader, picture_status status)
{
    check(status >= picture_cant_open && status <= picture_bad_size, "a refusal is one of the statuses");
    check(std::strlen(reader->detail) > 0, "a refusal says why");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzz_scratch& scratch = open_fuzz_scratch();
    write_whole_file(scratch.input_path, data, size);
    picture_reader* reader = the_reader();
    picture_facts facts{};
    picture_status status = open_picture(reader, scratch.input_path.c_str(), &facts);
    std::vector<uint16_t> pixels;
    std::vector<uint8_t> indices;
    bool whole = status == picture_ok;
    // An input of odd length asks an 8-bit indexed picture for its indices
    // alone, as tilvex-pack does: the same indices, no colours.
    const bool indices_only = status == picture_ok && size % 2 == 1 && give_indices_only(reader);
    if (status != picture_ok) {
        check_refusal(reader, status);
        bool applies = false;
        if (refused_the_stream(reader->detail)) {
            check(rle_indices(data, size, &applies).empty(), "an RLE stream refused breaks a rule");
        }
    } else {
        check(facts.width > 0 && facts.height > 0 && facts.width % 8 == 0 && facts.height % 8 == 0,
              "a picture read is a whole number of tiles");
        check(facts.width <= PICTURE_LARGEST_SIDE && facts.height <= PICTURE_LARGEST_SIDE, "no side past the largest");
        check(facts.kind[0] != '\0', "a picture read has a kind");
        check(!facts.indexed || (facts.palette_size >= 1 && facts.palette_size <= PICTURE_MOST_PALETTE),
              "an indexed picture has a palette");
        const size_t band_pixels = static_cast<size_t>(facts.width) * PICTURE_BAND_ROWS;
        // Inputs of length 2 or 3 modulo 4 ask for 8-bit colour too (as
        // --reduce does; refused after indices alone): the same 12-bit
        // colours, and 8-bit ones whose high halves they are.
        const bool truecolour = (size & 2) != 0 && give_truecolour(reader);
        for (uint32_t top = 0; top < facts.height; top += PICTURE_BAND_ROWS) {
            if (int64_t{top} * facts.width >= READ_MOST_PIXELS) {
                whole = false;
                break;
            }
            picture_band band{};
            status = read_picture_band(reader, &band);
            if (status != picture_ok) {
                check_refusal(reader, status);
                whole = false;
                break;
            }
            check((band.colors != nullptr) == !indices_only, "a band has colours unless asked for indices alone");
            check((band.truecolour != nullptr) == truecolour, "8-bit colour comes where asked only");
            for (size_t i = 0; truecolour && i < band_pixels; ++i) {
                const uint32_t full = band.truecolour[i];
                const uint16_t twelve = static_cast<uint16_t>(((full >> 4) & 0xF) << 8 | ((full >> 12) & 0xF) << 4 |
                                                              ((full >> 20) & 0xF));
                check((full >> 24 == 0) == (band.colors[i] == PICTURE_TRANSPARENT), "alpha 0 where transparent");
                // A pixel keeps its own alpha where the file has an alpha
                // channel (partly transparent art is decided by its user).
                check(full >> 24 == 0 || twelve == band.colors[i], "an 8-bit colour's high halves are its 12-bit colour");
            }
            check((band.indices != nullptr) == facts.indexed, "indices come with indexed pictures only");
            if (indices_only) {
                for (size_t i = 0; i < band_pixels; ++i) {
                    check(band.indices[i] < facts.palette_size, "an index has a palette entry");
                }
                if (int64_t{facts.width} * facts.height <= ORACLE_MOST_PIXELS) {
                    indices.insert(indices.end(), band.indices, band.indices + band_pixels);
                }
                continue;
            }
            for (size_t i = 0; i < band_pixels; ++i) {
                const uint16_t color = band.colors[i];
                check(color <= PICTURE_COLOR_MASK || color == PICTURE_TRANSPARENT, "a pixel is a colour or transparent");
                if (facts.indexed) {
                    check(band.indices[i] < facts.palette_size, "an index has a palette entry");
                    check(color == facts.palette[band.indices[i]], "an indexed pixel is its palette entry's colour");
                }
            }
            if (int64_t{facts.width} * facts.height <= ORACLE_MOST_PIXELS) {
                pixels.insert(pixels.end(), band.colors, band.colors + band_pixels);
                if (facts.indexed) {
                    indices.insert(indices.end(), band.indices, band.indices + band_pixels);
                }
            }
        }
    }
    close_picture(reader);
    if (whole) {
        const std::vector<uint16_t> bitmap = indices_only ? std::vector<uint16_t>{} : plain_24_bit_pixels(data, size, facts);
        check(bitmap.empty() || bitmap == pixels, "a 24-bit bitmap reads as its bytes say");
        bool refused = false;
        const std::vector<uint16_t> png = rgba8_png_pixels(data, size, facts, &refused);
        check(!refused, "a PNG read whole is one libspng decodes whole");
        check(png.empty() || indices_only || png == pixels, "an 8-bit RGB or RGBA PNG reads as libspng decodes it");
        bool applies = false;
        const std::vector<uint8_t> rle = rle_indices(data, size, &applies);
        check(!applies || rle == indices, "an RLE bitmap reads as its stream says, index 0 where nothing is written");
    }
    byte_vector after;
    check(read_whole_file(scratch.input_path, &after) && after == byte_vector(data, data + size),
          "the input is never changed");
    return 0;
}
