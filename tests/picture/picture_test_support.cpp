/*
 * Drives the picture reader through a whole file and keeps what it gave for the tests to compare.
 * read_picture_bytes writes the bytes to a scratch file and hands its path to read_picture_file,
 * which opens it, asks for the optional outputs, reads band after band and closes. The calls share
 * one reader, so each path out of read_picture_file closes it before the next picture is opened.
 * The first failure ends the reading, and the result keeps the pixels of the bands before it.
 */
#include "picture/picture_test_support.h"

#include <gtest/gtest.h>

picture_reader* shared_reader()
{
    // calloc gives the first open_picture a zeroed reader; the static unique_ptr frees it when the
    // program ends.
    static reader_ptr reader(static_cast<picture_reader*>(std::calloc(1, sizeof(picture_reader))));
    return reader.get();
}

read_result read_picture_file(const std::string& path, bool ask_packed, bool ask_truecolour)
{
    picture_reader* reader = shared_reader();
    read_result result;
    result.status = open_picture(reader, path.c_str(), &result.facts);
    if (result.status != picture_ok) {
        // Copied into the result's own string, since the next picture reuses the reader.
        result.detail = reader->detail;
        close_picture(reader);
        return result;
    }
    // Both requests come after open and before the first band. Packed indices may be declined;
    // truecolour, once asked for, must be granted.
    result.packed_given = ask_packed && give_packed_indices(reader);
    const bool truecolour = ask_truecolour && give_truecolour(reader);
    EXPECT_EQ(truecolour, ask_truecolour);
    const uint32_t bands = result.facts.height / PICTURE_BAND_ROWS;
    const size_t band_pixels = static_cast<size_t>(result.facts.width) * PICTURE_BAND_ROWS;
    for (uint32_t b = 0; b < bands; ++b) {
        picture_band band{};
        const picture_status status = read_picture_band(reader, &band);
        if (status != picture_ok) {
            result.status = status;
            result.failed_band = static_cast<int>(b);
            result.detail = reader->detail;
            break;
        }
        if (result.packed_given) {
            // Packed bands give nothing else.
            EXPECT_EQ(band.colors, nullptr);
            EXPECT_EQ(band.indices, nullptr);
            if (band.packed_indices == nullptr) {
                ADD_FAILURE() << "band " << b << " came without its packed indices";
                break;
            }
            result.indices_given = true;
            for (size_t i = 0; i < band_pixels; ++i) {
                const uint8_t pair = band.packed_indices[i / 2];
                // The left pixel is the high half of the byte: 0xA3 gives 10, then 3.
                result.indices.push_back(static_cast<uint8_t>(i % 2 == 0 ? pair >> 4 : pair & 15));
            }
            continue;
        }
        EXPECT_EQ(band.packed_indices, nullptr);
        result.colors.insert(result.colors.end(), band.colors, band.colors + band_pixels);
        EXPECT_EQ(band.truecolour != nullptr, truecolour);
        if (band.truecolour != nullptr) {
            result.truecolour.insert(result.truecolour.end(), band.truecolour, band.truecolour + band_pixels);
        }
        if (band.indices != nullptr) {
            result.indices_given = true;
            result.indices.insert(result.indices.end(), band.indices, band.indices + band_pixels);
        }
    }
    close_picture(reader);
    return result;
}

read_result read_picture_bytes(const bytes& file, const std::string& name, bool ask_packed, bool ask_truecolour)
{
    scratch_dir dir;
    dir.write(name, file);
    read_result result = read_picture_file(dir.file(name), ask_packed, ask_truecolour);
    // The input is never changed.
    EXPECT_EQ(dir.read(name), file);
    return result;
}
