// The one entry to every picture format: the file is told by its first
// bytes ("BM", or the PNG signature), never by its name.
#include "picture/picture_reader.h"

#include "formats/bmp_format.h"
#include "formats/png_format.h"
#include "picture/bitmap_picture.h"
#include "picture/picture_detail.h"
#include "picture/png_picture.h"
#include "platform/open_reason.h"

#include <cstdio>
#include <cstring>

namespace {

// The PNG signature is 8 bytes long, the longer of the two marks looked for.
constexpr int32_t SNIFF_BYTES = 8;

// Readies the record for the next picture. The index table and the buffers keep what the last
// picture left in them, so code must not look at them before this picture has filled them.
void reset_reader(picture_reader* reader)
{
    // Only the small fields: the buffers are written before they are read,
    // and touching them would cost a small picture all of their pages.
    reader->file.file = nullptr;
    reader->format = picture_format_none;
    reader->status = picture_ok;
    reader->detail[0] = '\0';
    std::memset(&reader->facts, 0, sizeof reader->facts);
    reader->next_row = 0;
    reader->packed_wanted = false;
    reader->indices_only = false;
    reader->truecolour_wanted = false;
    std::memset(&reader->bitmap, 0, sizeof reader->bitmap);
    std::memset(&reader->png, 0, sizeof reader->png);
}

picture_status refuse_unknown(picture_reader* reader, const unsigned char* start, int64_t length)
{
    if (length == 0) {
        return refuse_picture(reader, picture_unknown_format, "the file is empty");
    }
    // Eight bytes print as 23 characters (two digits each, seven spaces), which fits with the
    // closing null.
    char shown[SNIFF_BYTES * 3 + 1] = "";
    const int64_t count = length < SNIFF_BYTES ? length : SNIFF_BYTES;
    int32_t used = 0;
    for (int64_t i = 0; i < count; ++i) {
        used +=
            std::snprintf(shown + used, sizeof shown - static_cast<size_t>(used), i == 0 ? "%02x" : " %02x", start[i]);
    }
    return refuse_picture(reader, picture_unknown_format,
                          "the file starts with %s, not with \"BM\" (BMP) nor the PNG signature", shown);
}

} // namespace

// Once the file is open, every refusal below closes it again, and `facts` is written only on
// success.
picture_status open_picture(picture_reader* reader, const char* path, picture_facts* facts)
{
    reset_reader(reader);
    if (!window_open(&reader->file, path, reader->window_buffer, PICTURE_WINDOW_BYTES)) {
        reader->file.file = nullptr;
        const char* reason = open_failure_reason(path);
        return refuse_picture(reader, picture_cant_open, "%s", reason[0] != '\0' ? reason : "it cannot be opened");
    }
    unsigned char start[SNIFF_BYTES] = {};
    const int64_t length = window_length(&reader->file);
    // A file shorter than 8 bytes is read only as far as it goes; the rest of `start` stays zero,
    // and the signature tests get the true count.
    const int32_t sniffed = length < SNIFF_BYTES ? static_cast<int32_t>(length) : SNIFF_BYTES;
    if (!window_read_at(&reader->file, 0, start, sniffed)) {
        refuse_picture(reader, picture_cant_read, "its first bytes could not be read");
        close_picture(reader);
        return picture_cant_read;
    }
    picture_status status;
    if (starts_png_signature(start, sniffed)) {
        // The format is set before the header is read, because close_picture goes by it: a PNG
        // refused half way through opening still has its decoder closed.
        reader->format = picture_format_png;
        status = open_png_picture(reader);
    } else if (starts_bmp_signature(start, sniffed)) {
        reader->format = picture_format_bmp;
        status = open_bitmap(reader);
    } else {
        status = refuse_unknown(reader, start, length);
    }
    if (status != picture_ok) {
        reader->status = status;
        close_picture(reader);
        return status;
    }
    *facts = reader->facts;
    return picture_ok;
}

// Fills one band buffer through the format's reader, then points `band` at the forms that were
// asked for.
picture_status read_picture_band(picture_reader* reader, picture_band* band)
{
    band->colors = nullptr;
    band->indices = nullptr;
    band->packed_indices = nullptr;
    band->truecolour = nullptr;
    // A refusal sticks: later calls return the same status and leave the detail text of the first.
    if (reader->status != picture_ok) {
        return reader->status;
    }
    // Asking for more bands than the picture has is itself a refusal, and so sticks too.
    if (reader->format == picture_format_none || reader->next_row >= reader->facts.height) {
        return refuse_picture(reader, picture_cant_read, "no band left: the picture has %u rows",
                              static_cast<unsigned>(reader->facts.height));
    }
    const picture_status status = reader->format == picture_format_bmp ? read_bitmap_band(reader)
                                                                       : read_png_picture_band(reader);
    if (status != picture_ok) {
        reader->status = status;
        return status;
    }
    // Moved on only after the band is complete, since the format readers take next_row as the
    // band's top row.
    reader->next_row += PICTURE_BAND_ROWS;
    if (reader->packed_wanted) {
        band->packed_indices = reader->band_packed;
        return picture_ok;
    }
    band->colors = reader->indices_only ? nullptr : reader->band_colors;
    // The index buffer is handed out only for indexed pictures.
    band->indices = reader->facts.indexed ? reader->band_indices : nullptr;
    band->truecolour = reader->truecolour_wanted ? reader->band_truecolour : nullptr;
    return picture_ok;
}

bool give_indices_only(picture_reader* reader)
{
    // The index table is not cleared between pictures, and low-depth greyscale PNGs use it as
    // well, so its depth counts only once the picture is known to be indexed. The answer is stored
    // whether yes or no: a refused request also clears the flag.
    reader->indices_only = reader->status == picture_ok && reader->format != picture_format_none &&
                           reader->facts.indexed && reader->indexed.depth == 8 && reader->next_row == 0 &&
                           !reader->packed_wanted && !reader->truecolour_wanted;
    return reader->indices_only;
}

bool give_truecolour(picture_reader* reader)
{
    // The 8-bit colours come besides the ordinary ones, so this is refused once a form without
    // colours was chosen or a band was read.
    reader->truecolour_wanted = reader->status == picture_ok && reader->format != picture_format_none &&
                                !reader->packed_wanted && !reader->indices_only && reader->next_row == 0;
    return reader->truecolour_wanted;
}

bool give_packed_indices(picture_reader* reader)
{
    // The index table of an indexed picture has the file's depth; RLE8 is
    // an 8-bit one.
    reader->packed_wanted = reader->status == picture_ok && reader->format != picture_format_none &&
                            reader->facts.indexed && reader->indexed.depth <= 4 && reader->next_row == 0;
    return reader->packed_wanted;
}

void close_picture(picture_reader* reader)
{
    // The decoder goes first, while the file its stream reads from is still open.
    if (reader->format == picture_format_png) {
        close_png_picture(reader);
    }
    window_close(&reader->file);
}

const char* picture_status_words(picture_status status)
{
    switch (status) {
    case picture_ok:
        return "read";
    case picture_cant_open:
        return "can't be opened";
    case picture_cant_read:
        return "can't be read";
    case picture_unknown_format:
        return "is not a BMP or PNG picture";
    case picture_unsupported:
        return "is of a kind not read";
    case picture_damaged:
        return "is damaged";
    case picture_truncated:
        return "is truncated";
    case picture_bad_size:
        return "has a size that can't be tiled";
    }
    // Reached only by a value outside the enumeration.
    return "can't be read";
}
