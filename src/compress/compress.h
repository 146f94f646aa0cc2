// The compressors' one entry point: the formats the console's decompressors
// read, their input limits, the caller-owned workspace and compress_bytes().
#pragma once

#include <cstddef>
#include <cstdint>

enum class compress_format : uint8_t { zx0, zx0_classic, lzsa1, lzsa2, aplib };
constexpr int COMPRESS_FORMAT_COUNT = 5;

// Every stream decodes into one 64 KiB segment: a raw LZSA block holds at
// most 64 KiB, and the console's decompressors (wsx_*_decompress) address
// their output with a 16-bit offset, so no format takes more.
constexpr size_t COMPRESS_SEGMENT_BYTES = 65536;

enum class compress_status : uint8_t {
    ok,
    empty_input,         // ZX0 and aPLib streams start with a literal: no stream holds nothing
    input_too_large,     // over compress_largest_input()
    output_too_small,    // the output buffer is under compress_output_bound()
    workspace_too_small, // the workspace is under compress_workspace_bytes()
    no_encoding,         // a run of over 65,535 bytes with no repeat to cut it (64 KiB of noise in LZSA)
};

struct compress_result {
    compress_status status;
    size_t size; // bytes written when status is ok
};

// "zx0", "zx0-classic", "lzsa1", "lzsa2", "aplib".
const char* compress_format_name(compress_format format);
bool compress_format_from_name(const char* name, compress_format* format);

size_t compress_largest_input(compress_format format);
bool compress_takes_empty_input(compress_format format);

// The output buffer every input of this size fits in, in every format.
size_t compress_output_bound(size_t input_size);
// The caller's workspace for an input of this size (suitably aligned: any
// allocation of bytes from new or malloc).
size_t compress_workspace_bytes(size_t input_size);

// An optimal parse of the input into the format's stream, end marker
// included. Pure: reads the input, writes only the output and the workspace.
compress_result compress_bytes(compress_format format, const uint8_t* input, size_t input_size, uint8_t* output,
                               size_t output_capacity, void* workspace, size_t workspace_bytes);
