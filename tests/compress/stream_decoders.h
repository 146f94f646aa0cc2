// Decoders of the four compressed formats for the tests and the fuzzer,
// written from the formats' descriptions apart from the encoders: a plain
// reader of bytes, bits and nibbles, every read checked against the stream's
// end and every copy against the output's start and capacity.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

enum class decode_format : uint8_t { zx0, zx0_classic, lzsa1, lzsa2, aplib };

// The decoded bytes, or false for a stream that runs short, reaches before
// the output's start, decodes past `largest` bytes or leaves bytes after its
// end marker.
bool decode_stream(decode_format format, const uint8_t* stream, size_t size, size_t largest,
                   std::vector<uint8_t>& decoded);
