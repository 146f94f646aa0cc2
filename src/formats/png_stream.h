// The chunk walk in front of the PNG decoder: the file's bytes as the decoder
// asks for them, through the caller's read window, with the ancillary chunks
// it needs not see stepped over (so that their number and size never reach
// its limits) and a second PLTE stopped at. A run of ancillary chunks that
// lies between two IDATs still goes to the decoder, which refuses it there.
// Each program states its rules: tilvex steps over every ancillary chunk;
// tilvex-pack keeps tRNS and checks the CRC of each chunk it steps over.
#pragma once

#include "platform/read_window.h"

#include <cstddef>
#include <cstdint>

struct png_stream_rules {
    bool walks_chunks;       // false: the file as it is, no chunk stepped over
    bool keeps_trns;         // tRNS goes to the decoder
    bool checks_skipped_crc; // a chunk stepped over must match its CRC
};

struct png_stream {
    read_window* file;
    png_stream_rules rules;
    int64_t position;        // the next file byte the decoder reads
    int64_t next_chunk;      // where the next chunk starts; -1 past a chunk of no sane length
    int64_t ancillary_until; // the end of the run of ancillary chunks last looked at
    bool keep_ancillary;     // that run lies between two IDATs: the decoder sees it
    bool after_idat;         // the last critical chunk was IDAT
    int32_t palettes;        // PLTE chunks met
    bool second_palette;     // a second PLTE was met: the stream stopped there
    bool skipped_crc_bad;    // a chunk stepped over does not match its CRC: the stream stopped there
    bool read_failed;        // a read inside the file came up short
    bool ended_at_eof;       // the decoder asked for bytes at the very end of the file
    bool short_of_bytes;     // the decoder asked for bytes the file does not have
};

void start_png_stream(png_stream* stream, read_window* file, png_stream_rules rules);

enum png_stream_read {
    png_stream_served,  // all `length` bytes are in `out`
    png_stream_ended,   // the file has no more bytes (short_of_bytes)
    png_stream_stopped, // a second PLTE, a bad CRC stepped over, or a failed read
};

png_stream_read read_png_stream(png_stream* stream, unsigned char* out, size_t length);
