// The BMP file format's facts: the file header, where each field of the
// information headers lies in the file, the header sizes, the compression
// codes, and the little-endian fields read and written.
//
// A BMP file: a 14-byte file header ("BM", the file's size at 2, two
// reserved words, the pixel data's offset at 10); an information header
// whose first 4 bytes (at 14) give its size; for BI_BITFIELDS under a 40-byte
// header the channel masks; the palette (1 to 8 bits a pixel); the pixel
// rows, each padded to a multiple of 4 bytes, bottom-up for a positive height.
// The information headers:
//   12  OS/2 1.x / BITMAPCOREHEADER: 16-bit width (18), height (20), planes,
//       bits (24); palette entries of 3 bytes (blue, green, red)
//   16  OS/2 2.x, short: 32-bit width (18) and height (22), planes (26),
//       bits (28); no compression
//   40  BITMAPINFOHEADER: + compression (30), image size (34), resolution
//       (38, 42), colours used (46), colours important (50); palette entries
//       of 4 bytes (blue, green, red, reserved)
//   52, 56  the 40-byte header with the red, green, blue masks (54, 58, 62)
//       and the alpha mask (66)
//   64  OS/2 2.x, full (its compression 3 is Huffman 1D, 4 is RLE24)
//   108, 124  BITMAPV4HEADER, BITMAPV5HEADER: masks as in 56, then colour
//       space fields
// Example, the plainest 4-bit picture of 8 x 8 pixels: 42 4D | 96 00 00 00 |
// 00 00 00 00 | 76 00 00 00 ("BM", 150 bytes, pixels at 118), then 28 00 00 00
// (40), 08 00 00 00, 08 00 00 00, 01 00, 04 00, 00 00 00 00 (BI_RGB), ...
#pragma once

#include <cstdint>

constexpr int32_t BMP_FILE_HEADER_BYTES = 14;
constexpr int32_t BMP_SIGNATURE_BYTES = 2;
constexpr char BMP_SIGNATURE[BMP_SIGNATURE_BYTES + 1] = "BM";

// Offsets in the file.
constexpr int32_t BMP_FILE_SIZE_AT = 2;
constexpr int32_t BMP_PIXEL_OFFSET_AT = 10;
constexpr int32_t BMP_INFO_SIZE_AT = BMP_FILE_HEADER_BYTES;
constexpr int32_t BMP_WIDTH_AT = 18;
constexpr int32_t BMP_HEIGHT_AT = 22;
constexpr int32_t BMP_PLANES_AT = 26;
constexpr int32_t BMP_BITS_AT = 28;
constexpr int32_t BMP_COMPRESSION_AT = 30;
constexpr int32_t BMP_IMAGE_SIZE_AT = 34;
constexpr int32_t BMP_X_RESOLUTION_AT = 38;
constexpr int32_t BMP_Y_RESOLUTION_AT = 42;
constexpr int32_t BMP_COLOURS_USED_AT = 46;
constexpr int32_t BMP_COLOURS_IMPORTANT_AT = 50;
constexpr int32_t BMP_MASKS_AT = 54; // red, green, blue, 4 bytes each
constexpr int32_t BMP_ALPHA_MASK_AT = 66;
constexpr int32_t BMP_CORE_WIDTH_AT = 18; // the OS/2 1.x header's 16-bit fields
constexpr int32_t BMP_CORE_HEIGHT_AT = 20;
constexpr int32_t BMP_CORE_BITS_AT = 24;

// Information header sizes.
constexpr uint32_t BMP_OS2_CORE_HEADER = 12;
constexpr uint32_t BMP_OS2_SHORT_HEADER = 16;
constexpr uint32_t BMP_INFO_HEADER = 40;
constexpr uint32_t BMP_RGB_MASKS_HEADER = 52;
constexpr uint32_t BMP_RGBA_MASKS_HEADER = 56;
constexpr uint32_t BMP_OS2_FULL_HEADER = 64;
constexpr uint32_t BMP_V4_HEADER = 108;
constexpr uint32_t BMP_V5_HEADER = 124;
constexpr int32_t BMP_MASK_BYTES = 4;

// After a 40-byte information header: where its palette starts.
constexpr int32_t BMP_INFO_PALETTE_AT = BMP_FILE_HEADER_BYTES + static_cast<int32_t>(BMP_INFO_HEADER);
constexpr int32_t BMP_PALETTE_ENTRY_BYTES = 4; // blue, green, red, reserved
constexpr int32_t BMP_CORE_PALETTE_ENTRY_BYTES = 3;

// Compression values as stored.
constexpr uint32_t BMP_BI_RGB = 0;
constexpr uint32_t BMP_BI_RLE8 = 1;
constexpr uint32_t BMP_BI_RLE4 = 2;
constexpr uint32_t BMP_BI_BITFIELDS = 3;
constexpr uint32_t BMP_BI_JPEG = 4;
constexpr uint32_t BMP_BI_PNG = 5;
constexpr uint32_t BMP_BI_ALPHABITFIELDS = 6;
constexpr uint32_t BMP_BI_CMYK = 11;
constexpr uint32_t BMP_BI_CMYKRLE8 = 12;
constexpr uint32_t BMP_BI_CMYKRLE4 = 13;

// Whether the `count` bytes start with "BM".
inline bool starts_bmp_signature(const unsigned char* bytes, int64_t count)
{
    return count >= BMP_SIGNATURE_BYTES && bytes[0] == BMP_SIGNATURE[0] && bytes[1] == BMP_SIGNATURE[1];
}

// The little-endian fields at `at`.
inline uint32_t bmp_u16_at(const unsigned char* bytes, int64_t at)
{
    return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8;
}

inline uint32_t bmp_u32_at(const unsigned char* bytes, int64_t at)
{
    return bmp_u16_at(bytes, at) | bmp_u16_at(bytes, at + 2) << 16;
}

inline void put_bmp_u16(unsigned char* bytes, int64_t at, uint32_t value)
{
    bytes[at] = static_cast<unsigned char>(value & 0xFF);
    bytes[at + 1] = static_cast<unsigned char>(value >> 8 & 0xFF);
}

inline void put_bmp_u32(unsigned char* bytes, int64_t at, uint32_t value)
{
    put_bmp_u16(bytes, at, value & 0xFFFF);
    put_bmp_u16(bytes, at + 2, value >> 16);
}
