/*
 * Recognises the PNG signature, takes chunk headers apart and computes the chunk CRC. The CRC
 * state is passed in and returned, so a chunk can be checked in pieces.
 */
#include "formats/png_format.h"

#include <cstring>

const unsigned char PNG_SIGNATURE[PNG_SIGNATURE_BYTES] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

png_chunk_header parse_png_chunk_header(const unsigned char* bytes)
{
    png_chunk_header header;
    // Each byte is widened before its shift, as a top byte of 0x80 or more would not fit a signed
    // int.
    header.length = static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
                    static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
    std::memcpy(header.type, bytes + 4, 4);
    return header;
}

bool png_chunk_is(const png_chunk_header& header, const char* type)
{
    return std::memcmp(header.type, type, 4) == 0;
}

bool png_chunk_is_ancillary(const png_chunk_header& header)
{
    return (header.type[0] & 0x20) != 0;
}

bool starts_png_signature(const unsigned char* bytes, int64_t count)
{
    return count >= PNG_SIGNATURE_BYTES && std::memcmp(bytes, PNG_SIGNATURE, PNG_SIGNATURE_BYTES) == 0;
}

uint32_t png_crc_over(uint32_t crc, const unsigned char* bytes, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        crc ^= bytes[i];
        for (int32_t bit = 0; bit < 8; ++bit) {
            // The subtraction gives all ones when the low bit is set and 0 otherwise, so the
            // polynomial is applied without a branch: 1 becomes 0xEDB88320, 2 becomes 1.
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return crc;
}
