#include "formats/png_stream.h"

#include "formats/png_format.h"

namespace {

// The header of the chunk at `at`; false when the file has no whole header
// there (or it could not be read: then stream->read_failed).
bool chunk_header_at(png_stream* stream, int64_t at, png_chunk_header* header)
{
    unsigned char bytes[PNG_CHUNK_HEADER_BYTES];
    if (window_length(stream->file) - at < PNG_CHUNK_HEADER_BYTES) {
        return false;
    }
    if (!window_read_at(stream->file, at, bytes, PNG_CHUNK_HEADER_BYTES)) {
        stream->read_failed = true;
        return false;
    }
    *header = parse_png_chunk_header(bytes);
    return true;
}

bool is_stepped_over(const png_stream* stream, const png_chunk_header& header)
{
    return png_chunk_is_ancillary(header) && !(stream->rules.keeps_trns && png_chunk_is(header, "tRNS"));
}

bool chunk_is_whole(const png_stream* stream, int64_t at, const png_chunk_header& header)
{
    return header.length <= PNG_LONGEST_CHUNK &&
           at + PNG_CHUNK_FRAME_BYTES + header.length <= window_length(stream->file);
}

// Whether the chunk at `at` matches its CRC (over its type and data), read
// a piece at a time: a chunk stepped over is still checked, never held.
bool chunk_crc_holds(png_stream* stream, int64_t at, const png_chunk_header& header)
{
    unsigned char piece[4096];
    uint32_t crc = 0xFFFFFFFFu;
    int64_t from = at + 4;
    int64_t left = 4 + static_cast<int64_t>(header.length);
    while (left > 0) {
        const int32_t bytes = static_cast<int32_t>(left < static_cast<int64_t>(sizeof piece) ? left : sizeof piece);
        if (!window_read_at(stream->file, from, piece, bytes)) {
            stream->read_failed = true;
            return false;
        }
        crc = png_crc_over(crc, piece, bytes);
        from += bytes;
        left -= bytes;
    }
    unsigned char stored[4];
    if (!window_read_at(stream->file, from, stored, 4)) {
        stream->read_failed = true;
        return false;
    }
    const uint32_t expected = static_cast<uint32_t>(stored[0]) << 24 | static_cast<uint32_t>(stored[1]) << 16 |
                              static_cast<uint32_t>(stored[2]) << 8 | stored[3];
    return (crc ^ 0xFFFFFFFFu) == expected;
}

// Whether the run of chunks to step over that starts at `at` goes to the
// decoder: only when it lies between two IDATs.
void decide_run(png_stream* stream, int64_t at)
{
    png_chunk_header header{};
    while (chunk_header_at(stream, at, &header) && is_stepped_over(stream, header) &&
           chunk_is_whole(stream, at, header)) {
        at += PNG_CHUNK_FRAME_BYTES + header.length;
    }
    stream->ancillary_until = at;
    stream->keep_ancillary = stream->after_idat && chunk_header_at(stream, at, &header) && png_chunk_is(header, "IDAT");
}

// At the chunk boundary the decoder has reached: steps over the chunks it
// needs not see and notes the next boundary. False when the stream stops.
bool enter_chunk(png_stream* stream)
{
    for (;;) {
        png_chunk_header header{};
        if (!chunk_header_at(stream, stream->position, &header)) {
            stream->next_chunk = -1; // the decoder finds the file cut short
            return !stream->read_failed;
        }
        const int64_t end = stream->position + PNG_CHUNK_FRAME_BYTES + header.length;
        // The first chunk is IHDR, or the decoder refuses it; never stepped over.
        if (stream->position > PNG_SIGNATURE_BYTES && is_stepped_over(stream, header) &&
            chunk_is_whole(stream, stream->position, header)) {
            if (stream->position >= stream->ancillary_until) {
                decide_run(stream, stream->position);
                if (stream->read_failed) {
                    return false;
                }
            }
            if (!stream->keep_ancillary) {
                if (stream->rules.checks_skipped_crc && !chunk_crc_holds(stream, stream->position, header)) {
                    stream->skipped_crc_bad = !stream->read_failed;
                    stream->position = end;
                    return false;
                }
                stream->position = end;
                continue;
            }
        } else if (!png_chunk_is_ancillary(header)) {
            if (png_chunk_is(header, "PLTE") && ++stream->palettes > 1) {
                stream->second_palette = true;
                return false;
            }
            stream->after_idat = png_chunk_is(header, "IDAT");
        }
        stream->next_chunk = header.length <= PNG_LONGEST_CHUNK ? end : -1;
        return true;
    }
}

} // namespace

void start_png_stream(png_stream* stream, read_window* file, png_stream_rules rules)
{
    *stream = png_stream{};
    stream->file = file;
    stream->rules = rules;
    stream->next_chunk = rules.walks_chunks ? PNG_SIGNATURE_BYTES : -1;
}

png_stream_read read_png_stream(png_stream* stream, unsigned char* out, size_t length)
{
    const int64_t file_length = window_length(stream->file);
    bool served = false;
    while (length > 0) {
        if (stream->position == stream->next_chunk && !enter_chunk(stream)) {
            return png_stream_stopped;
        }
        if (stream->position >= file_length) {
            stream->ended_at_eof = !served;
            stream->short_of_bytes = true;
            return png_stream_ended;
        }
        const size_t capacity = static_cast<size_t>(stream->file->capacity);
        size_t piece = length < capacity ? length : capacity;
        if (stream->next_chunk > stream->position &&
            static_cast<int64_t>(piece) > stream->next_chunk - stream->position) {
            piece = static_cast<size_t>(stream->next_chunk - stream->position);
        }
        if (static_cast<int64_t>(piece) > file_length - stream->position) {
            stream->short_of_bytes = true;
            return png_stream_ended;
        }
        if (!window_read_at(stream->file, stream->position, out, static_cast<int32_t>(piece))) {
            stream->read_failed = true;
            return png_stream_stopped;
        }
        stream->position += static_cast<int64_t>(piece);
        out += piece;
        length -= piece;
        served = true;
    }
    return png_stream_served;
}
