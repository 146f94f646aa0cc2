// The compressors over arbitrary bytes: each input compressed in every
// format, and each stream read back by the tests' decoders (written apart
// from the encoders) to exactly the input.
#include "compress/compress.h"
#include "stream_decoders.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::vector<uint8_t> stream;
    static std::vector<unsigned char> workspace;
    static std::vector<uint8_t> decoded;
    if (size > COMPRESS_SEGMENT_BYTES) {
        size = COMPRESS_SEGMENT_BYTES;
    }
    stream.resize(compress_output_bound(size));
    workspace.resize(compress_workspace_bytes(size));
    const compress_format formats[] = {compress_format::zx0, compress_format::zx0_classic, compress_format::lzsa1,
                                       compress_format::lzsa2, compress_format::aplib};
    const decode_format decoders[] = {decode_format::zx0, decode_format::zx0_classic, decode_format::lzsa1,
                                      decode_format::lzsa2, decode_format::aplib};
    for (int i = 0; i < COMPRESS_FORMAT_COUNT; ++i) {
        const compress_result result =
            compress_bytes(formats[i], data, size, stream.data(), stream.size(), workspace.data(), workspace.size());
        if (result.status == compress_status::empty_input && size == 0 && !compress_takes_empty_input(formats[i])) {
            continue;
        }
        if (result.status == compress_status::no_encoding && size == COMPRESS_SEGMENT_BYTES) {
            continue; // 64 KiB with no repeat at all: a literal run past 16 bits
        }
        if (result.status != compress_status::ok || result.size > compress_output_bound(size)) {
            std::abort();
        }
        if (!decode_stream(decoders[i], stream.data(), result.size, COMPRESS_SEGMENT_BYTES, decoded) ||
            decoded.size() != size || (size > 0 && !std::equal(decoded.begin(), decoded.end(), data))) {
            std::abort();
        }
    }
    return 0;
}
