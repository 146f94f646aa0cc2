// The PNG file format's facts: the signature, a chunk's frame and header,
// where the header chunk's fields lie, the colour types and the CRC.
//
// A PNG file: the 8-byte signature 89 50 4E 47 0D 0A 1A 0A, then chunks,
// each a 4-byte big-endian data length (at most 2^31 - 1), a 4-byte type,
// the data and a CRC-32 over the type and data. A type whose first letter is
// lower case (bit 0x20) is ancillary: a decoder may step over it. IHDR comes
// first: width, height (32-bit), bit depth, colour type, compression, filter
// and interlace method (a byte each). Example: 00 00 00 0D 49 48 44 52
// 00 00 00 08 00 00 00 10 04 03 00 00 00 + CRC is the header of an 8 x 16
// picture, 4 bits a pixel, indexed colour, not interlaced.
#pragma once

#include <cstdint>

constexpr int32_t PNG_SIGNATURE_BYTES = 8;
extern const unsigned char PNG_SIGNATURE[PNG_SIGNATURE_BYTES];

constexpr int32_t PNG_CHUNK_HEADER_BYTES = 8; // length and type
constexpr int64_t PNG_CHUNK_FRAME_BYTES = 12; // length, type and CRC
constexpr uint32_t PNG_LONGEST_CHUNK = 0x7FFFFFFF;
// In the file: the first chunk's type, and the header's bit depth (the colour
// type follows it), after the signature, the chunk's length and type, width
// and height.
constexpr int64_t PNG_FIRST_CHUNK_TYPE_OFFSET = PNG_SIGNATURE_BYTES + 4;
constexpr int64_t PNG_IHDR_DEPTH_OFFSET = 24;

// Colour types as stored.
constexpr uint8_t PNG_GREYSCALE = 0;
constexpr uint8_t PNG_RGB = 2;
constexpr uint8_t PNG_INDEXED = 3;
constexpr uint8_t PNG_GREYSCALE_ALPHA = 4;
constexpr uint8_t PNG_RGBA = 6;

struct png_chunk_header {
    uint32_t length;
    char type[4];
};

// The chunk header in `bytes` (PNG_CHUNK_HEADER_BYTES of them).
png_chunk_header parse_png_chunk_header(const unsigned char* bytes);

bool png_chunk_is(const png_chunk_header& header, const char* type);
bool png_chunk_is_ancillary(const png_chunk_header& header);

// Whether the `count` bytes start with the signature.
bool starts_png_signature(const unsigned char* bytes, int64_t count);

// PNG's CRC-32 (reflected, polynomial 0xEDB88320), carried on over `bytes`:
// start from 0xFFFFFFFF, and the chunk's CRC is the result XOR 0xFFFFFFFF.
uint32_t png_crc_over(uint32_t crc, const unsigned char* bytes, int32_t count);
