// The header checks, in the order a reader needs them: the layout, the
// depth and encoding, the size, then where the palette, the masks and the
// pixels lie in the file. A check that fails names the field as stored.
#include "picture/bitmap_header.h"
#include "picture/truecolour_rows.h"

#include "formats/bmp_format.h"
#include "picture/picture_detail.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int32_t FILE_HEADER_BYTES = BMP_FILE_HEADER_BYTES;
constexpr int32_t LARGEST_INFO_HEADER = static_cast<int32_t>(BMP_V5_HEADER);
constexpr int32_t MASK_BYTES = BMP_MASK_BYTES;
// One read covers the longest case, 14 + 124 + 16 = 154 bytes, so parse_fields can take its fields
// from a single buffer whatever the layout.
constexpr int32_t HEADER_READ_BYTES = FILE_HEADER_BYTES + LARGEST_INFO_HEADER + 4 * MASK_BYTES;

// read_bitmap_header zero-initialises this and sets info_size before parse_fields runs. Fields
// that a layout lacks therefore stay 0, which for compression means BMP_BI_RGB and for colors_used
// means no count given.
struct header_fields {
    uint32_t info_size;
    int64_t width;
    int64_t height; // as stored: negative is top-down
    uint32_t bits;
    uint32_t compression;
    uint32_t colors_used;
    uint32_t masks[4]; // red, green, blue, alpha as stored (0 where the file gives none)
    bool has_masks;    // the file gives red, green and blue masks
    int64_t masks_end; // file offset after the header and any masks that follow it
    // Three bytes in the oldest layout, four in the others; read_palette steps through the stored
    // entries by it.
    int32_t palette_entry_bytes;
};

// The header size matters because the 64-byte OS/2 header gives the values 3 and 4 other meanings.
// A null result marks an unknown value, which check_encoding uses both as a test and to choose its
// wording.
const char* compression_name(uint32_t compression, uint32_t info_size)
{
    switch (compression) {
    case BMP_BI_RGB:
        return "BI_RGB";
    case BMP_BI_RLE8:
        return "RLE8";
    case BMP_BI_RLE4:
        return "RLE4";
    case BMP_BI_BITFIELDS:
        return info_size == BMP_OS2_FULL_HEADER ? "OS/2 Huffman 1D" : "BI_BITFIELDS";
    case BMP_BI_JPEG:
        return info_size == BMP_OS2_FULL_HEADER ? "OS/2 RLE24" : "BI_JPEG (a JPEG inside the bitmap)";
    case BMP_BI_PNG:
        return "BI_PNG (a PNG inside the bitmap)";
    case BMP_BI_ALPHABITFIELDS:
        return "BI_ALPHABITFIELDS";
    case BMP_BI_CMYK:
    case BMP_BI_CMYKRLE8:
    case BMP_BI_CMYKRLE4:
        return "CMYK";
    default:
        return nullptr;
    }
}

// Only exact sizes are accepted, so the later comparisons such as size >= BMP_INFO_HEADER choose
// between known layouts.
bool is_read_layout(uint32_t size)
{
    return size == BMP_OS2_CORE_HEADER || size == BMP_OS2_SHORT_HEADER || size == BMP_INFO_HEADER ||
           size == BMP_RGB_MASKS_HEADER || size == BMP_RGBA_MASKS_HEADER || size == BMP_OS2_FULL_HEADER ||
           size == BMP_V4_HEADER || size == BMP_V5_HEADER;
}

bool is_os2(uint32_t size)
{
    return size == BMP_OS2_CORE_HEADER || size == BMP_OS2_SHORT_HEADER || size == BMP_OS2_FULL_HEADER;
}

// The fields of whichever layout the file has; `bytes` holds the file's
// first min(length, HEADER_READ_BYTES) bytes.
void parse_fields(const unsigned char* bytes, header_fields* fields)
{
    const uint32_t size = fields->info_size;
    if (size == BMP_OS2_CORE_HEADER) {
        // These two are unsigned 16-bit fields, so a picture with this header has no negative
        // width and is not top-down.
        fields->width = bmp_u16_at(bytes, BMP_CORE_WIDTH_AT);
        fields->height = bmp_u16_at(bytes, BMP_CORE_HEIGHT_AT);
        fields->bits = bmp_u16_at(bytes, BMP_CORE_BITS_AT);
        fields->palette_entry_bytes = BMP_CORE_PALETTE_ENTRY_BYTES;
    } else {
        // The cast to int32_t brings back the sign before widening: a stored height of 0xFFFFFFF0
        // becomes -16, a top-down picture of 16 rows.
        fields->width = static_cast<int32_t>(bmp_u32_at(bytes, BMP_WIDTH_AT));
        fields->height = static_cast<int32_t>(bmp_u32_at(bytes, BMP_HEIGHT_AT));
        fields->bits = bmp_u16_at(bytes, BMP_BITS_AT);
        fields->palette_entry_bytes = BMP_PALETTE_ENTRY_BYTES;
    }
    // The 16-byte OS/2 header ends before these fields, so they keep their zeros and the picture
    // is taken as uncompressed with a full palette.
    if (size >= BMP_INFO_HEADER) {
        fields->compression = bmp_u32_at(bytes, BMP_COMPRESSION_AT);
        fields->colors_used = bmp_u32_at(bytes, BMP_COLOURS_USED_AT);
    }
    fields->masks_end = FILE_HEADER_BYTES + static_cast<int64_t>(size);
    const bool bitfields = fields->compression == BMP_BI_BITFIELDS || fields->compression == BMP_BI_ALPHABITFIELDS;
    // This has to come before the size comparisons below: at 64 bytes the OS/2 header is longer
    // than both mask headers, and its own fields would be read as channel masks.
    if (size == BMP_OS2_FULL_HEADER) {
        return;
    }
    if (size >= BMP_RGB_MASKS_HEADER) {
        // V4 and V5 headers give the masks whatever the compression; they
        // count only for BMP_BI_BITFIELDS, and the alpha mask also for a
        // 32-bit BMP_BI_RGB picture (see bitmap_state.alpha).
        for (int m = 0; m < 3; ++m) {
            fields->masks[m] = bmp_u32_at(bytes, BMP_MASKS_AT + MASK_BYTES * m);
        }
        // The 52-byte header stops after blue, so its alpha mask stays 0.
        if (size >= BMP_RGBA_MASKS_HEADER) {
            fields->masks[3] = bmp_u32_at(bytes, BMP_ALPHA_MASK_AT);
        }
        fields->has_masks = bitfields;
    } else if (size == BMP_INFO_HEADER && bitfields) {
        const int count = fields->compression == BMP_BI_ALPHABITFIELDS ? 4 : 3;
        for (int m = 0; m < count; ++m) {
            fields->masks[m] = bmp_u32_at(bytes, BMP_MASKS_AT + MASK_BYTES * m);
        }
        // With a 40-byte header the masks lie after it, which moves the end from byte 54 to 66 for
        // three masks or 70 for four. The palette and pixel offset checks start from this value.
        fields->masks_end += MASK_BYTES * count;
        fields->has_masks = true;
    }
}

// The article is part of the name so that the messages can put it straight before "mask".
const char* const CHANNEL_NAMES[4] = {"a red", "a green", "a blue", "an alpha"};

// Checks one mask: set bits, contiguous, within the pixel.
picture_status take_mask(picture_reader* reader, uint32_t bits, int m, uint32_t mask, bitmap_channel* channel)
{
    const int digits = bits == 16 ? 4 : 8;
    channel->mask = mask;
    channel->shift = 0;
    channel->bits = 0;
    // Zero has to be dealt with before the search for the lowest set bit, which would not find one
    // and would shift past the width of the type. Only alpha may be absent.
    if (mask == 0) {
        if (m == 3) {
            return picture_ok; // no alpha channel
        }
        return refuse_picture(reader, picture_damaged,
                              "%u bits per pixel with %s mask of 0x%0*X is not a valid bitfield", bits,
                              CHANNEL_NAMES[m], digits, mask);
    }
    // The test on bits comes first because shifting a 32-bit value by 32 is undefined; at that
    // depth no mask bit can lie outside the pixel anyway.
    if (bits < 32 && (mask >> bits) != 0) {
        return refuse_picture(reader, picture_damaged,
                              "%u bits per pixel with %s mask of 0x%0*X is not a valid bitfield: it has bits past the "
                              "pixel's %u",
                              bits, CHANNEL_NAMES[m], digits, mask, bits);
    }
    int32_t shift = 0;
    while (((mask >> shift) & 1u) == 0) {
        ++shift;
    }
    const uint32_t run = mask >> shift;
    // A solid run of ones shares no bit with its successor: 0x1F & 0x20 is 0, while 0x5 & 0x6
    // leaves 0x4. A full 32-bit run wraps to 0 and passes too.
    if ((run & (run + 1)) != 0) {
        return refuse_picture(reader, picture_damaged,
                              "%u bits per pixel with %s mask of 0x%0*X is not a valid bitfield: its bits are not "
                              "contiguous",
                              bits, CHANNEL_NAMES[m], digits, mask);
    }
    int32_t width = 0;
    // For 0x07E0 the shift is 5, the run 0x3F and the width 6. The bound of 32 ends the loop for a
    // full mask before the shift goes out of range.
    while (width < 32 && ((run >> width) & 1u) != 0) {
        ++width;
    }
    channel->shift = shift;
    channel->bits = width;
    return picture_ok;
}

// Settles the four masks, stored or fixed, then passes them through the same checks and into the
// reader's channel descriptions. Only pictures above 8 bits per pixel come here; the others have a
// palette.
picture_status take_masks(picture_reader* reader, const header_fields& fields)
{
    bitmap_state* bitmap = &reader->bitmap;
    bitmap_channel* channels[4] = {&bitmap->red, &bitmap->green, &bitmap->blue, &bitmap->opacity};
    uint32_t masks[4];
    std::memcpy(masks, fields.masks, sizeof masks);
    // Masks present in a V4 or V5 header are discarded here unless the compression asks for them.
    // The alpha mask is saved first, as it may still count.
    if (!fields.has_masks) {
        // The fixed layouts: 5-5-5 in 16 bits, 8-8-8 in 24 and 32.
        const uint32_t alpha = masks[3];
        if (fields.bits == 16) {
            masks[0] = 0x7C00;
            masks[1] = 0x03E0;
            masks[2] = 0x001F;
            masks[3] = 0;
        } else {
            masks[0] = 0x00FF0000;
            masks[1] = 0x0000FF00;
            masks[2] = 0x000000FF;
            // A V4 or V5 header may mark a 32-bit BMP_BI_RGB picture's fourth
            // byte as alpha; nothing else can.
            masks[3] = fields.bits == 32 && fields.info_size >= BMP_V4_HEADER && alpha == 0xFF000000u ? alpha : 0;
        }
    }
    for (int m = 0; m < 4; ++m) {
        picture_status status = take_mask(reader, fields.bits, m, masks[m], channels[m]);
        if (status != picture_ok) {
            return status;
        }
    }
    // Each pair is compared once. Every mask has passed its own check by now, and an absent alpha
    // of 0 cannot overlap.
    for (int a = 0; a < 4; ++a) {
        for (int b = a + 1; b < 4; ++b) {
            if ((masks[a] & masks[b]) != 0) {
                const int digits = fields.bits == 16 ? 4 : 8;
                return refuse_picture(reader, picture_damaged,
                                      "%u bits per pixel with %s mask of 0x%0*X and %s mask of 0x%0*X is not a valid "
                                      "bitfield: they share bits",
                                      fields.bits, CHANNEL_NAMES[a], digits, masks[a], CHANNEL_NAMES[b], digits,
                                      masks[b]);
            }
        }
    }
    // Alpha counts as present exactly when its mask has bits, whichever way the mask came about.
    bitmap->alpha = bitmap->opacity.bits > 0;
    return picture_ok;
}

// Judges the depth first, then whether the compression is known, then whether the two go together.
// The name is looked up at the start because the messages about a depth of 0 need it as well.
picture_status check_encoding(picture_reader* reader, const header_fields& fields)
{
    const uint32_t bits = fields.bits;
    const uint32_t compression = fields.compression;
    const char* name = compression_name(compression, fields.info_size);
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        // 0 bits go only with a JPEG or PNG inside the bitmap.
        if (bits == 0 && name != nullptr && (compression == BMP_BI_JPEG || compression == BMP_BI_PNG)) {
            return refuse_picture(reader, picture_unsupported, "%s compression is not read", name);
        }
        if (bits == 0) {
            return refuse_picture(reader, picture_damaged,
                                  "0 bits per pixel, which only a JPEG or PNG inside the bitmap has, yet its "
                                  "compression "
                                  "is %s: BMP pictures of 1, 2, 4, 8, 16, 24 or 32 bits are read",
                                  name != nullptr ? name : "unknown");
        }
        return refuse_picture(reader, picture_unsupported,
                              "%u bits per pixel: BMP pictures of 1, 2, 4, 8, 16, 24 or 32 bits are read", bits);
    }
    if (name == nullptr) {
        return refuse_picture(reader, picture_unsupported, "compression %u is not a BMP compression that is read",
                              compression);
    }
    bool fits;
    switch (compression) {
    case BMP_BI_RGB:
        fits = true;
        break;
    case BMP_BI_RLE8:
        fits = bits == 8;
        break;
    case BMP_BI_RLE4:
        fits = bits == 4;
        break;
    case BMP_BI_BITFIELDS:
    case BMP_BI_ALPHABITFIELDS:
        // With this header the value for bitfields stands for Huffman 1D, so it is refused as
        // unsupported before it can be taken for a masked picture.
        if (fields.info_size == BMP_OS2_FULL_HEADER) {
            return refuse_picture(reader, picture_unsupported, "%s compression is not read", name);
        }
        fits = bits == 16 || bits == 32;
        break;
    // The compressions that have a name but no case above end here: JPEG, PNG and the CMYK kinds.
    default:
        return refuse_picture(reader, picture_unsupported, "%s compression is not read", name);
    }
    // A readable compression at the wrong depth contradicts itself, so it counts as damaged, where
    // a kind that is not read counts as unsupported.
    if (!fits) {
        return refuse_picture(reader, picture_damaged, "%s compression with %u bits per pixel does not exist", name,
                              bits);
    }
    return picture_ok;
}

} // namespace

// Builds the text from the bitmap state, so the depth, encoding, channels, os2 and top_down must
// be set first. A top-down 16-bit picture with masks 5-6-5 reads "16-bit BMP (5-6-5), top-down";
// where 16 bits include alpha, its width comes first in the brackets.
void describe_bitmap_kind(picture_reader* reader)
{
    const bitmap_state& bitmap = reader->bitmap;
    char depth[8];
    if (bitmap.encoding == bitmap_plain) {
        std::snprintf(depth, sizeof depth, "%d-bit", bitmap.bits);
    } else {
        std::snprintf(depth, sizeof depth, "%s", bitmap.encoding == bitmap_rle8 ? "RLE8" : "RLE4");
    }
    char layout[24] = "";
    if (bitmap.bits == 16 && bitmap.alpha) {
        std::snprintf(layout, sizeof layout, " (%d-%d-%d-%d)", bitmap.opacity.bits, bitmap.red.bits, bitmap.green.bits,
                      bitmap.blue.bits);
    } else if (bitmap.bits == 16) {
        std::snprintf(layout, sizeof layout, " (%d-%d-%d)", bitmap.red.bits, bitmap.green.bits, bitmap.blue.bits);
    }
    std::snprintf(reader->facts.kind, sizeof reader->facts.kind, "%s%s BMP%s%s%s", bitmap.os2 ? "OS/2 " : "", depth,
                  layout, bitmap.bits == 32 && bitmap.alpha ? " with alpha" : "", bitmap.top_down ? ", top-down" : "");
}

namespace {

// The palette: 2^bits entries, or as many as the header says are used and
// any stored after them before the pixels.
picture_status read_palette(picture_reader* reader, const header_fields& fields, int64_t pixel_offset)
{
    // The caller comes here only for depths up to 8, so this is at most 256.
    const int64_t most = int64_t{1} << fields.bits;
    int64_t count = fields.colors_used != 0 ? fields.colors_used : most;
    const int64_t start = fields.masks_end;
    const int32_t entry_bytes = fields.palette_entry_bytes;
    // Refusing larger counts first keeps count within 2^bits for the offsets computed below.
    if (fields.colors_used > most) {
        return refuse_picture(reader, picture_damaged,
                              "the header counts %u palette entries; %u bits per pixel have %lld", fields.colors_used,
                              fields.bits, static_cast<long long>(most));
    }
    if (start + count * entry_bytes > pixel_offset) {
        // A count stated in the header has to be met in full. Without one, a shorter palette is
        // accepted as long as at least one whole entry fits before the pixels.
        if (fields.colors_used != 0 || pixel_offset - start < entry_bytes) {
            return refuse_picture(reader, picture_damaged,
                                  "the palette of %lld entries (bytes %lld to %lld) runs into the pixel data at byte "
                                  "%lld",
                                  static_cast<long long>(count), static_cast<long long>(start),
                                  static_cast<long long>(start + count * entry_bytes - 1),
                                  static_cast<long long>(pixel_offset));
        }
        // "Colours used" left 0 with fewer entries stored than the depth
        // has: the entries are those that lie before the pixels.
        count = (pixel_offset - start) / entry_bytes;
    } else if (count < most) {
        // Entries stored past those the header counts, before the pixels,
        // are palette entries too, as tilvex reads them: a picture whose
        // pixels use them converts, with the same palette bytes.
        const int64_t stored = (pixel_offset - start) / entry_bytes;
        // A 4-bit picture that counts 10 entries from byte 54, with pixels at byte 118, has 64 / 4
        // = 16 stored and gets all 16. A larger gap is cut to the depth's own number. The count
        // cannot shrink here, since the counted entries are known to fit.
        count = stored < most ? stored : most;
    }
    unsigned char entries[PICTURE_MOST_PALETTE * 4];
    const int32_t bytes = static_cast<int32_t>(count * entry_bytes);
    if (!window_read_at(&reader->file, start, entries, bytes)) {
        return refuse_picture(reader, picture_cant_read, "its palette could not be read");
    }
    for (int64_t n = 0; n < count; ++n) {
        const unsigned char* entry = entries + n * entry_bytes;
        // Entries are stored blue, green, red, and each channel keeps its upper four bits: the
        // bytes 1C 80 F8 become 0xF81. A fourth byte, where there is one, is ignored.
        reader->facts.palette[n] = static_cast<uint16_t>((entry[2] >> 4) << 8 | (entry[1] >> 4) << 4 | (entry[0] >> 4));
        // Made from the full 8-bit channels, before the precision lost in the 12-bit palette.
        reader->palette_truecolour[n] = truecolour_of(entry[2], entry[1], entry[0]);
        if (n < 16) {
            reader->facts.palette_words[n] = reader->facts.palette[n];
        }
    }
    reader->facts.palette_size = static_cast<int32_t>(count);
    return picture_ok;
}

} // namespace

// Returns at the first check that fails, leaving whatever it has already stored in the reader. The
// facts and the bitmap state are complete only when picture_ok comes back.
picture_status read_bitmap_header(picture_reader* reader)
{
    const int64_t length = window_length(&reader->file);
    // The zeros matter for a short file: bytes it does not have read as 0 until the length checks
    // below refuse it.
    unsigned char bytes[HEADER_READ_BYTES] = {};
    const int32_t have = length < HEADER_READ_BYTES ? static_cast<int32_t>(length) : HEADER_READ_BYTES;
    if (!window_read_at(&reader->file, 0, bytes, have)) {
        return refuse_picture(reader, picture_cant_read, "its header could not be read");
    }
    // The four extra bytes are the information header's size, which is read next and decides the
    // layout.
    if (length < FILE_HEADER_BYTES + 4) {
        return refuse_picture(reader, picture_truncated, "the file ends at byte %lld, inside the BMP file header",
                              static_cast<long long>(length));
    }
    header_fields fields{};
    fields.info_size = bmp_u32_at(bytes, BMP_INFO_SIZE_AT);
    if (!is_read_layout(fields.info_size)) {
        return refuse_picture(reader, picture_unsupported,
                              "a %u-byte information header is not one of the BMP layouts read (%u, %u, %u, %u, %u, "
                              "%u, "
                              "%u or %u bytes)",
                              fields.info_size, BMP_OS2_CORE_HEADER, BMP_OS2_SHORT_HEADER, BMP_INFO_HEADER,
                              BMP_RGB_MASKS_HEADER, BMP_RGBA_MASKS_HEADER, BMP_OS2_FULL_HEADER, BMP_V4_HEADER,
                              BMP_V5_HEADER);
    }
    // From here on the fixed fields of the layout are known to come from the file and not from the
    // buffer's zeros.
    if (length < FILE_HEADER_BYTES + static_cast<int64_t>(fields.info_size)) {
        return refuse_picture(reader, picture_truncated,
                              "the file ends at byte %lld, inside its %u-byte information header",
                              static_cast<long long>(length), fields.info_size);
    }
    parse_fields(bytes, &fields);
    // parse_fields may have taken masks from beyond the end of a short file, so this has to be
    // settled before take_masks uses them.
    if (fields.masks_end > length) {
        return refuse_picture(reader, picture_truncated, "the file ends at byte %lld, inside the channel masks",
                              static_cast<long long>(length));
    }
    picture_status status = check_encoding(reader, fields);
    if (status != picture_ok) {
        return status;
    }
    // A negative height has a meaning, rows stored from the top, but a negative width has none.
    if (fields.width < 0) {
        return refuse_picture(reader, picture_damaged, "the header gives a negative width, %lld",
                              static_cast<long long>(fields.width));
    }
    bitmap_state* bitmap = &reader->bitmap;
    bitmap->top_down = fields.height < 0;
    // The 64-bit type lets the lowest 32-bit value, -2147483648, be negated without overflow.
    const int64_t height = fields.height < 0 ? -fields.height : fields.height;
    status = check_picture_size(reader, fields.width, height);
    if (status != picture_ok) {
        return status;
    }
    reader->facts.width = static_cast<uint32_t>(fields.width);
    reader->facts.height = static_cast<uint32_t>(height);
    bitmap->bits = static_cast<int32_t>(fields.bits);
    // Pictures with bitfields count as plain: their masks change how a pixel is split up, not how
    // the rows are stored.
    bitmap->encoding = fields.compression == BMP_BI_RLE8   ? bitmap_rle8
                       : fields.compression == BMP_BI_RLE4 ? bitmap_rle4
                                                           : bitmap_plain;

    const int64_t pixel_offset = bmp_u32_at(bytes, BMP_PIXEL_OFFSET_AT);
    // read_palette relies on this order, as it takes the bytes between masks_end and the pixels as
    // room for entries and would otherwise get a negative amount.
    if (pixel_offset < fields.masks_end) {
        return refuse_picture(reader, picture_damaged,
                              "the pixel data is said to start at byte %lld, inside the headers (%lld bytes)",
                              static_cast<long long>(pixel_offset), static_cast<long long>(fields.masks_end));
    }
    if (pixel_offset > length) {
        return refuse_picture(reader, picture_truncated,
                              "the pixel data is said to start at byte %lld; the file ends at byte %lld",
                              static_cast<long long>(pixel_offset), static_cast<long long>(length));
    }
    bitmap->pixel_offset = pixel_offset;
    // For the run-length encodings this stays the end of the file, because their data size does
    // not follow from the width and height. Plain pictures narrow it below.
    bitmap->data_end = length;

    // The depth alone decides whether a palette or channel masks are taken, and pixel_offset is
    // already checked for the palette's bounds.
    reader->facts.indexed = fields.bits <= 8;
    if (reader->facts.indexed) {
        status = read_palette(reader, fields, pixel_offset);
    } else {
        status = take_masks(reader, fields);
    }
    if (status != picture_ok) {
        return status;
    }

    if (bitmap->encoding == bitmap_plain) {
        // Rows are padded to whole groups of 32 bits: 5 pixels of 24 bits are 120 bits, and (120 +
        // 31) / 32 * 4 gives 16 bytes.
        bitmap->row_stride = (static_cast<int64_t>(fields.width) * fields.bits + 31) / 32 * 4;
        const int64_t needed = bitmap->row_stride * height;
        if (pixel_offset + needed > length) {
            // With 100 bytes left and rows of 16, the message reports 6 whole rows. The stride
            // cannot be 0 here, since the rows would then need no bytes and the test above would
            // not hold.
            const int64_t whole_rows = (length - pixel_offset) / bitmap->row_stride;
            return refuse_picture(reader, picture_truncated,
                                  "the %lld rows of %lld bytes need %lld bytes from byte %lld; the file ends at byte "
                                  "%lld, "
                                  "after %lld whole rows",
                                  static_cast<long long>(height), static_cast<long long>(bitmap->row_stride),
                                  static_cast<long long>(needed), static_cast<long long>(pixel_offset),
                                  static_cast<long long>(length), static_cast<long long>(whole_rows));
        }
        // Bytes after the last row are left out of the pixel data.
        bitmap->data_end = pixel_offset + needed;
    }
    bitmap->os2 = is_os2(fields.info_size);
    return picture_ok;
}
