// libspng (through formats/png_codec) reads the file through the chunk walk
// over the reader's window and decodes rows as stored (big-endian 16-bit
// samples); png_samples makes pixels of them. An interlaced picture comes out
// in its final row order only after its last pass, so it is decoded whole
// into reader->held at open, and the rest of its file read then too.
#include "picture/png_picture.h"
#include "picture/truecolour_rows.h"

#include "formats/png_format.h"
#include "picture/bitmap_rows.h"
#include "picture/picture_detail.h"
#include "picture/png_samples.h"

#include <cstdio>
#include <cstring>

namespace {

// tRNS goes to libspng; every other ancillary chunk is stepped over, its CRC
// still checked.
constexpr png_stream_rules PACK_PNG_RULES = {true, true, true};

// The names serve the picture's kind and the refusal texts. The byte may come straight from a
// damaged file, so any value has an answer.
const char* color_type_name(uint8_t color_type)
{
    switch (color_type) {
    case PNG_GREYSCALE:
        return "greyscale";
    case PNG_RGB:
        return "RGB";
    case PNG_INDEXED:
        return "indexed";
    case PNG_GREYSCALE_ALPHA:
        return "greyscale+alpha";
    case PNG_RGBA:
        return "RGBA";
    default:
        return "unknown";
    }
}

// The refusal for a libspng error, the reader's own findings first.
picture_status refuse_error(picture_reader* reader, int error)
{
    // The findings of the chunk walk are looked at before libspng's code, since they say more
    // exactly what stopped the decoder. Their order matters: a second palette comes first, then a
    // failed read, then a bad CRC in a skipped chunk.
    const png_state& png = reader->png;
    const long long length = window_length(&reader->file);
    if (png.stream.second_palette) {
        return refuse_picture(reader, picture_damaged, "a second palette (PLTE chunk): its chunks are out of order");
    }
    if (png.stream.skipped_crc_bad) {
        // Only the code is replaced, without returning, so a failed read still takes precedence
        // over the CRC.
        error = PNG_CODE_CRC;
    }
    if (png.stream.read_failed) {
        return refuse_picture(reader, picture_cant_read,
                              "a read at byte %lld failed: the file changed or the system "
                              "refused it",
                              static_cast<long long>(png.stream.position));
    }
    switch (png_code_kind_of(error)) {
    case png_code_ended:
        // `decoding` is set just before the rows are begun, so until then the file ended among the
        // header chunks.
        if (!png.decoding) {
            return refuse_picture(reader, picture_truncated,
                                  "the file ends at byte %lld, before the picture's first row", length);
        }
        // An interlaced picture's rows_done goes from 0 to the full height in one step, after the
        // last pass, so there is no row count worth printing here.
        if (png.interlaced && png.rows_done == 0) {
            return refuse_picture(reader, picture_truncated,
                                  "the file ends at byte %lld, inside its interlaced image data", length);
        }
        if (png.rows_done < reader->facts.height) {
            return refuse_picture(reader, picture_truncated,
                                  "the file ends at byte %lld, with %u of the picture's %u rows decoded", length,
                                  static_cast<unsigned>(png.rows_done), static_cast<unsigned>(reader->facts.height));
        }
        // All rows are decoded by now, so what is missing lies after the image data.
        return refuse_picture(reader, picture_truncated, "the file ends at byte %lld, before its IEND chunk", length);
    case png_code_crc:
        return refuse_picture(reader, picture_damaged, "a chunk's CRC does not match its bytes (found by byte %lld)",
                              static_cast<long long>(png.stream.position));
    case png_code_zlib:
        return refuse_picture(reader, picture_damaged, "the image data does not decompress: %s", png_code_words(error));
    case png_code_no_palette:
        return refuse_picture(reader, picture_damaged, "an indexed PNG without a palette (PLTE chunk)");
    case png_code_data_too_short:
        return refuse_picture(reader, picture_damaged, "the image data ends early: decoding stopped at row %u of %u",
                              static_cast<unsigned>(png.rows_done), static_cast<unsigned>(reader->facts.height));
    default:
        return refuse_picture(reader, picture_damaged, "libspng finds it damaged: %s", png_code_words(error));
    }
}

// A header libspng refuses: an impossible bit depth for its colour type
// (16-bit indexed, 4-bit RGB) is named as stored.
picture_status refuse_header(picture_reader* reader, int error)
{
    unsigned char fields[2];
    // The two bytes are read again from the file, as the decoder gave no header to take them from.
    // If that read fails too, the general refusal below is used.
    if (png_code_kind_of(error) == png_code_depth_or_type &&
        window_read_at(&reader->file, PNG_IHDR_DEPTH_OFFSET, fields, 2)) {
        return refuse_picture(reader, picture_damaged, "a bit depth of %u with colour type %u (%s) is not a PNG kind",
                              fields[0], fields[1], color_type_name(fields[1]));
    }
    return refuse_error(reader, error);
}

// Fills three forms of the palette: pixel values with transparency, the first 16 colours without
// it, and 8-bit colours for give_truecolour.
picture_status read_palette(picture_reader* reader)
{
    png_palette entries;
    int error = read_png_palette(&reader->png.decoder, &entries);
    // A failed read may also leave the palette unfound; that case goes on to refuse_error, which
    // names the read and not the palette.
    if (png_code_kind_of(error) == png_code_not_in_file && !reader->png.stream.read_failed) {
        return refuse_picture(reader, picture_damaged, "an indexed PNG without a palette (PLTE chunk)");
    }
    if (error != 0) {
        return refuse_error(reader, error);
    }
    png_transparency transparency;
    error = read_png_transparency(&reader->png.decoder, &transparency);
    // A palette without tRNS is normal; any other error refuses the picture.
    if (error != 0 && png_code_kind_of(error) != png_code_not_in_file) {
        return refuse_error(reader, error);
    }
    reader->facts.palette_size = static_cast<int32_t>(entries.count);
    for (uint32_t n = 0; n < entries.count; ++n) {
        const png_colour& entry = entries.entries[n];
        // tRNS may list fewer alphas than the palette has entries, and the entries after its end
        // are opaque. Only alpha 0 makes an entry transparent; 1 to 255 keep the plain colour.
        const bool clear = n < transparency.entries && transparency.alpha[n] == 0;
        // Red 0xFF, green 0x80 and blue 0x1F give 0xF81: each channel is cut to its high four
        // bits, not rounded.
        const uint16_t colour =
            static_cast<uint16_t>((entry.red >> 4) << 8 | (entry.green >> 4) << 4 | (entry.blue >> 4));
        reader->facts.palette[n] = clear ? PICTURE_TRANSPARENT : colour;
        reader->palette_truecolour[n] = truecolour_of(entry.red, entry.green, entry.blue);
        if (n < 16) {
            reader->facts.palette_words[n] = colour;
        }
    }
    return picture_ok;
}

// Runs for every colour type but indexed. Without a tRNS chunk has_key stays false, as the reset
// left it, and no sample value is treated as transparent.
picture_status read_key(picture_reader* reader)
{
    png_state* png = &reader->png;
    png_transparency transparency;
    const int error = read_png_transparency(&png->decoder, &transparency);
    if (png_code_kind_of(error) == png_code_not_in_file) {
        return picture_ok;
    }
    if (error != 0) {
        return refuse_error(reader, error);
    }
    png->has_key = true;
    png->key_grey = transparency.grey;
    png->key_red = transparency.red;
    png->key_green = transparency.green;
    png->key_blue = transparency.blue;
    return picture_ok;
}

// Every pass into reader->held, each row in its final place. libspng merges
// a pass's pixels into what a row holds, so the rows start out zero.
picture_status decode_interlaced(picture_reader* reader)
{
    png_state* png = &reader->png;
    const size_t row_bytes = static_cast<size_t>(png->sample_row_bytes);
    // The product fits the buffer because open_png_picture has already refused anything larger
    // than PICTURE_INTERLACED_MOST_BYTES.
    std::memset(reader->held.interlaced_rows, 0, row_bytes * reader->facts.height);
    for (;;) {
        png_row_place place{};
        int error = next_png_row_place(&png->decoder, &place);
        if (error != 0) {
            return refuse_error(reader, error);
        }
        // The row number becomes an offset into the held rows, so one past the height would write
        // outside the picture.
        if (place.row >= reader->facts.height) {
            return refuse_error(reader, PNG_CODE_INTERNAL);
        }
        error = decode_png_row(&png->decoder, reader->held.interlaced_rows + row_bytes * place.row, row_bytes);
        // The end-of-image code comes with the last row, which is already stored by then, so it
        // ends the loop and is no error.
        if (png_code_kind_of(error) == png_code_end_of_image) {
            break;
        }
        if (error != 0) {
            return refuse_error(reader, error);
        }
    }
    // Set only when all passes are in, which is how refuse_error tells a cut inside the image data
    // from one after it.
    png->rows_done = reader->facts.height;
    return picture_ok;
}

// After the last row: the chunks that follow the image data, up to IEND.
// libspng takes an IEND cut short, or missing, as the end; the file is
// truncated all the same.
picture_status read_to_end(picture_reader* reader)
{
    // Errors found here belong to the chunks after the rows, such as a bad CRC.
    const int error = read_png_rest(&reader->png.decoder);
    if (error != 0) {
        return refuse_error(reader, error);
    }
    if (reader->png.stream.short_of_bytes) {
        return refuse_error(reader, PNG_CODE_ENDED);
    }
    return picture_ok;
}

} // namespace

// Goes through the header, the size, the palette or key, and then the start of the rows, in the
// order the file holds them. A refusal at any step just returns: open_picture closes the decoder
// and the file.
picture_status open_png_picture(picture_reader* reader)
{
    png_state* png = &reader->png;
    start_png_stream(&png->stream, &reader->file, PACK_PNG_RULES);
    if (!open_png_decoder(&png->decoder, &png->stream, true)) {
        return refuse_picture(reader, picture_cant_read, "libspng has no memory for it");
    }

    png_header header{};
    int error = read_png_header(&png->decoder, &header);
    if (error != 0) {
        return refuse_header(reader, error);
    }
    png->bit_depth = header.bit_depth;
    png->color_type = header.color_type;
    png->interlaced = header.interlaced;
    // Written before the size checks, because the refusal of a large interlaced picture prints it.
    std::snprintf(reader->facts.kind, sizeof reader->facts.kind, "%s PNG (%u-bit)%s",
                  color_type_name(header.color_type), static_cast<unsigned>(header.bit_depth),
                  png->interlaced ? ", interlaced" : "");
    // Width and height enter the facts only after this check, so later code can count on multiples
    // of 8 within the limit.
    picture_status status = check_picture_size(reader, header.width, header.height);
    if (status != picture_ok) {
        return status;
    }
    reader->facts.width = header.width;
    reader->facts.height = header.height;
    reader->facts.indexed = header.color_type == PNG_INDEXED;
    // The width is a multiple of 8, so the division leaves no rest even at 1 bit: 16 greyscale
    // pixels take 2 bytes. The widest row, 65,528 RGBA pixels at 16 bits, takes 524,224 bytes,
    // just what sample_row holds.
    png->sample_row_bytes = static_cast<int32_t>(static_cast<int64_t>(header.width) * png_channels(header.color_type) *
                                                 header.bit_depth / 8);
    const int64_t whole = static_cast<int64_t>(png->sample_row_bytes) * header.height;
    // An 8-bit RGBA picture of 1024 x 1024 needs exactly 4 MiB and passes; 1024 x 1032 is refused.
    // Pictures without interlacing are not bound by this, as they are decoded a row at a time.
    if (png->interlaced && whole > PICTURE_INTERLACED_MOST_BYTES) {
        return refuse_picture(reader, picture_unsupported,
                              "%u x %u pixels, %s: an interlaced picture is held whole, here %lld bytes of rows, %lld "
                              "at most; save it without interlacing",
                              header.width, header.height, reader->facts.kind, static_cast<long long>(whole),
                              static_cast<long long>(PICTURE_INTERLACED_MOST_BYTES));
    }
    status = reader->facts.indexed ? read_palette(reader) : read_key(reader);
    if (status != picture_ok) {
        return status;
    }
    // Comes after the palette or key is read, so that the reader already holds them along with the
    // colour type and depth.
    prepare_png_samples(reader);
    // Set before the rows begin, so that an end of file from here on is reported as one in the
    // image data.
    png->decoding = true;
    error = begin_png_rows(&png->decoder, png_rows_stored);
    if (error != 0) {
        return refuse_error(reader, error);
    }
    // The whole image and the rest of the file are read now, so damage in an interlaced picture
    // shows at open and not at a later band.
    if (png->interlaced) {
        status = decode_interlaced(reader);
        return status == picture_ok ? read_to_end(reader) : status;
    }
    return picture_ok;
}

// Makes eight rows from next_row on. Without interlacing the decoder gives rows strictly in order
// and sample_row holds just one, so each is converted before the next is decoded.
picture_status read_png_picture_band(picture_reader* reader)
{
    png_state* png = &reader->png;
    const uint32_t width = reader->facts.width;
    const uint32_t top = reader->next_row;
    const size_t row_bytes = static_cast<size_t>(png->sample_row_bytes);
    for (int32_t r = 0; r < PICTURE_BAND_ROWS; ++r) {
        const uint32_t y = top + static_cast<uint32_t>(r);
        const unsigned char* samples;
        if (png->interlaced) {
            samples = reader->held.interlaced_rows + row_bytes * y;
        } else {
            const int error = decode_png_row(&png->decoder, reader->sample_row, row_bytes);
            // The last row arrives with the end-of-image code and is a good row.
            if (error != 0 && png_code_kind_of(error) != png_code_end_of_image) {
                return refuse_error(reader, error);
            }
            // Counted only after a row decoded without error, so refusals can give the number of
            // rows that were sound.
            png->rows_done += 1;
            samples = reader->sample_row;
        }
        picture_status status;
        // The three forms exclude one another: a byte a pixel, two pixels a byte, or colours with
        // indices.
        if (reader->indices_only) {
            uint8_t* indices = reader->band_indices + static_cast<size_t>(r) * width;
            // At 8 bits a stored sample is the index itself, so the row is `width` bytes copied as
            // they are, then checked against the palette.
            std::memcpy(indices, samples, width);
            status = check_indexed_row(reader, indices, y);
        } else if (reader->packed_wanted) {
            // Packed rows take half a byte a pixel, so row r starts at r * width / 2.
            unsigned char* packed = reader->band_packed + static_cast<size_t>(r) * (width / 2);
            const int64_t beyond = pack_index_row(reader->indexed, samples, width, packed);
            status = beyond < 0 ? picture_ok
                                : refuse_index(reader, static_cast<uint32_t>(beyond), y,
                                               packed_index_at(packed, static_cast<uint32_t>(beyond)));
        } else {
            status = convert_png_row(reader, samples, y, reader->band_colors + static_cast<size_t>(r) * width,
                                     reader->band_indices + static_cast<size_t>(r) * width);
            if (status == picture_ok && reader->truecolour_wanted) {
                // Needs the row's 12-bit colours and indices, so it runs only after
                // convert_png_row has succeeded.
                png_truecolour_row(reader, samples, reader->band_indices + static_cast<size_t>(r) * width,
                                   reader->band_colors + static_cast<size_t>(r) * width,
                                   reader->band_truecolour + static_cast<size_t>(r) * width);
            }
        }
        if (status != picture_ok) {
            return status;
        }
    }
    // With 24 rows the bands start at 0, 8 and 16, and the one at 16 goes on to IEND. A fault
    // there refuses this last band although its rows were decoded. Interlaced pictures did this at
    // open.
    if (!png->interlaced && top + PICTURE_BAND_ROWS >= reader->facts.height) {
        return read_to_end(reader);
    }
    return picture_ok;
}

// Only the decoder is closed here; the file under it belongs to close_picture, which calls this
// first.
void close_png_picture(picture_reader* reader)
{
    close_png_decoder(&reader->png.decoder);
}
