/*
 * Converts between pictures of 4-bit indices and indexed PNG files, using libspng in both
 * directions. The reader goes through header, palette, pixels and trailing chunks in that order,
 * and returns at the first problem with a description in fault, keeping whatever it had already
 * recorded. The writer packs a picture and a 16-colour palette into a fixture file held in memory.
 * Both directions use the same packing of two pixels a byte, and the context is released on every
 * return.
 */
#include "roundtrip/png_files.h"

#include <gtest/gtest.h>
#include <spng.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

using spng_context = std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)>;

const uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// IEND carries no data, so its length, type and checksum are the same in every PNG and can be
// compared as plain bytes.
const uint8_t IEND_CHUNK[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};

std::string spng_fault(const char* step, int error)
{
    return std::string(step) + ": " + spng_strerror(error);
}

} // namespace

bool has_png_signature(const bytes& file)
{
    // The size test comes first because std::equal would otherwise read past the end of a short
    // file.
    return file.size() >= 8 && std::equal(SIGNATURE, SIGNATURE + 8, file.begin());
}

rendered_png read_rendered_png(const bytes& file)
{
    rendered_png result;
    spng_context decoder(spng_ctx_new(0), spng_ctx_free);
    int error = spng_set_png_buffer(decoder.get(), file.data(), file.size());
    if (error != 0) {
        result.fault = spng_fault("spng_set_png_buffer", error);
        return result;
    }
    spng_ihdr header;
    error = spng_get_ihdr(decoder.get(), &header);
    if (error != 0) {
        result.fault = spng_fault("IHDR", error);
        return result;
    }
    // Stored before the format is judged, so a caller can still inspect these values when fault is
    // set.
    result.bit_depth = header.bit_depth;
    result.color_type = header.color_type;
    result.interlace = header.interlace_method;
    spng_plte plte;
    error = spng_get_plte(decoder.get(), &plte);
    if (error != 0) {
        result.fault = spng_fault("PLTE", error);
        return result;
    }
    result.palette_entries = static_cast<int>(plte.n_entries);
    // Only the first 16 colours are kept, while palette_entries holds the full count; a shorter
    // palette leaves the remaining colours as they were initialised.
    for (uint32_t n = 0; n < 16 && n < plte.n_entries; ++n) {
        result.colors[n] = static_cast<uint32_t>(plte.entries[n].red) << 16 | plte.entries[n].green << 8 |
                           plte.entries[n].blue;
    }
    // The unpacking below relies on two pixels a byte, so other formats stop here.
    if (header.color_type != SPNG_COLOR_TYPE_INDEXED || header.bit_depth != 4) {
        result.fault = "colour type " + std::to_string(header.color_type) + ", bit depth " +
                       std::to_string(header.bit_depth) + ": not 4-bit indexed";
        return result;
    }
    size_t size = 0;
    error = spng_decoded_image_size(decoder.get(), SPNG_FMT_PNG, &size);
    // If the size query failed, the error skips the decoding steps and is reported after them.
    bytes packed(size);
    if (error == 0) {
        error = spng_decode_image(decoder.get(), packed.data(), packed.size(), SPNG_FMT_PNG, 0);
    }
    if (error == 0) {
        error = spng_decode_chunks(decoder.get()); // the chunks after the image, to IEND
    }
    if (error != 0) {
        result.fault = spng_fault("image data", error);
        return result;
    }
    // The comparison is anchored to the end of the file, so extra bytes after IEND are a fault
    // even if decoding succeeded.
    if (file.size() < 12 || !std::equal(IEND_CHUNK, IEND_CHUNK + 12, file.end() - 12)) {
        result.fault = "the file does not end with IEND";
        return result;
    }
    // Each row starts on a new byte: a width of 5 takes 3 bytes, and the last low half is unused.
    const size_t row_bytes = (header.width + 1) / 2;
    result.image = blank_picture(static_cast<int>(header.width), static_cast<int>(header.height));
    for (uint32_t y = 0; y < header.height; ++y) {
        for (uint32_t x = 0; x < header.width; ++x) {
            uint8_t byte = packed[y * row_bytes + x / 2];
            result.image.set(static_cast<int>(x), static_cast<int>(y), x % 2 == 0 ? byte >> 4 : byte & 15);
        }
    }
    return result;
}

bytes make_png(const picture& image, const palette& colors)
{
    spng_context encoder(spng_ctx_new(SPNG_CTX_ENCODER), spng_ctx_free);
    spng_set_option(encoder.get(), SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr header = {};
    header.width = static_cast<uint32_t>(image.width);
    header.height = static_cast<uint32_t>(image.height);
    header.bit_depth = 4;
    header.color_type = SPNG_COLOR_TYPE_INDEXED;
    spng_set_ihdr(encoder.get(), &header);
    spng_plte plte = {};
    plte.n_entries = 16;
    for (int n = 0; n < 16; ++n) {
        plte.entries[n].red = static_cast<uint8_t>(colors[n] >> 16);
        plte.entries[n].green = static_cast<uint8_t>(colors[n] >> 8);
        plte.entries[n].blue = static_cast<uint8_t>(colors[n]);
    }
    spng_set_plte(encoder.get(), &plte);
    const size_t row_bytes = static_cast<size_t>(image.width + 1) / 2;
    bytes packed(row_bytes * static_cast<size_t>(image.height), 0);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // Pixels 3 and 10 combine to 0x3A. The OR depends on the buffer starting as zeros and
            // on indices of 0-15, since a larger one in an odd column would change its left
            // neighbour.
            packed[y * row_bytes + x / 2] |= static_cast<uint8_t>(image.at(x, y) << (x % 2 == 0 ? 4 : 0));
        }
    }
    // SPNG_ENCODE_FINALIZE also writes the closing IEND, without which the file would be
    // incomplete.
    int error = spng_encode_image(encoder.get(), packed.data(), packed.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    size_t length = 0;
    void* buffer = error == 0 ? spng_get_png_buffer(encoder.get(), &length, &error) : nullptr;
    if (buffer == nullptr) {
        // ADD_FAILURE marks the test as failed but lets it continue, so the caller receives an
        // empty file.
        ADD_FAILURE() << spng_fault("encoding the PNG fixture", error);
        return {};
    }
    bytes file(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + length);
    // The encoder hands over ownership of its buffer, so it is copied and then released with free,
    // not delete.
    std::free(buffer);
    return file;
}
