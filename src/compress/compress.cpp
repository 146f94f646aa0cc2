/*
 * Checks a caller's buffers against an input's size, cuts one block of memory into the parse's
 * arrays and hands them to the chosen format's encoder. Callers first ask for the output bound and
 * the workspace size, allocate both, then compress. Sizing and layout run through the same
 * function, so the two agree for a given input size. A failed check returns its status before the
 * output or the workspace is written.
 */
#include "compress/compress.h"

#include "compress/encoders.h"

#include <cstring>

namespace {

// Indexed by the value of compress_format, so the order must follow the enum's. Raising the count
// without adding a name leaves a null entry for the strcmp below to read.
const char* const FORMAT_NAMES[COMPRESS_FORMAT_COUNT] = {"zx0", "zx0-classic", "lzsa1", "lzsa2", "aplib"};

// Rounds up to a multiple of 16: 17 becomes 32 & ~15 = 32, 16 becomes 31 & ~15 = 16, and 0 stays
// 0.
size_t aligned(size_t bytes)
{
    return (bytes + 15) & ~size_t{15};
}

} // namespace

const char* compress_format_name(compress_format format)
{
    return FORMAT_NAMES[static_cast<int>(format)];
}

// The match is exact, case included; on false *format keeps its old value.
bool compress_format_from_name(const char* name, compress_format* format)
{
    for (int i = 0; i < COMPRESS_FORMAT_COUNT; ++i) {
        if (std::strcmp(name, FORMAT_NAMES[i]) == 0) {
            *format = static_cast<compress_format>(i);
            return true;
        }
    }
    return false;
}

size_t compress_largest_input(compress_format)
{
    return COMPRESS_SEGMENT_BYTES;
}

bool compress_takes_empty_input(compress_format format)
{
    return format == compress_format::lzsa1 || format == compress_format::lzsa2;
}

size_t compress_output_bound(size_t input_size)
{
    // Every literal alone, in the costliest form: aPLib's nine bits a byte,
    // and the longest end.
    return input_size + input_size / 8 + 32;
}

namespace {

// The workspace's pieces, in one list for its size and its layout: with no
// base, only the size is counted (the pointers stay null).
size_t lay_out_workspace(unsigned char* base, size_t input_size, parse_workspace* parse)
{
    // An input of n bytes has n + 1 positions between and around its bytes; the extra one also
    // keeps these arrays from being empty for an empty input.
    const size_t positions = input_size + 1;
    size_t used = 0;
    // The next piece of `bytes`, aligned.
    const auto take = [base, &used](size_t bytes) {
        unsigned char* piece = base == nullptr ? nullptr : base + used;
        // Advancing by the rounded size starts each piece at a multiple of 16 from the base, so
        // its alignment rests on the base's own.
        used += aligned(bytes);
        return piece;
    };
    parse->arrivals = reinterpret_cast<parse_arrival*>(take(positions * PARSE_ARRIVALS * sizeof(parse_arrival)));
    parse->steps = reinterpret_cast<parse_step*>(take(positions * sizeof(parse_step)));
    parse->best_steps = reinterpret_cast<parse_step*>(take(positions * sizeof(parse_step)));
    parse->memory.path_matches = reinterpret_cast<parse_step*>(take(positions * sizeof(parse_step)));
    parse->memory.seen = reinterpret_cast<uint16_t*>(take(positions * PARSE_SEEN_PER_POSITION * sizeof(uint16_t)));
    parse->memory.tried = reinterpret_cast<uint32_t*>(take(PARSE_TRIED_ENTRIES * sizeof(uint32_t)));
    parse->slot_counts = take(positions);
    parse->worst_slots = take(positions);
    parse->key_tables = take(PARSE_WINDOW * PARSE_TABLE);
    parse->table_keys = reinterpret_cast<uint32_t*>(take(PARSE_WINDOW * PARSE_TABLE * sizeof(uint32_t)));
    parse->keep_ranks = reinterpret_cast<int32_t*>(take(PARSE_WINDOW * PARSE_ARRIVALS * sizeof(int32_t)));
    parse->finder.head = reinterpret_cast<int32_t*>(take(MATCH_HEAD_ENTRIES * sizeof(int32_t)));
    parse->finder.chain = reinterpret_cast<int32_t*>(take(positions * sizeof(int32_t)));
    parse->finder.run_start = reinterpret_cast<int32_t*>(take(positions * sizeof(int32_t)));
    parse->finder.length_stamp = reinterpret_cast<uint32_t*>(take(2 * MATCH_OFFSET_ENTRIES * sizeof(uint32_t)));
    parse->finder.length_known = reinterpret_cast<uint32_t*>(take(2 * MATCH_OFFSET_ENTRIES * sizeof(uint32_t)));
    parse->finder.earlier_lengths = reinterpret_cast<uint16_t*>(take(positions * sizeof(uint16_t)));
    parse->finder.earlier_offsets = reinterpret_cast<uint16_t*>(take(positions * sizeof(uint16_t)));
    earlier_matches_scratch& scratch = parse->finder.earlier_scratch;
    // At least 257 entries even for a tiny input, because the suffix sort counts 256 byte values
    // in one of these arrays.
    const size_t entries = earlier_matches_entries(input_size) * sizeof(int32_t);
    scratch.order = reinterpret_cast<int32_t*>(take(entries));
    scratch.rank = reinterpret_cast<int32_t*>(take(entries));
    scratch.spare = reinterpret_cast<int32_t*>(take(entries));
    scratch.counts = reinterpret_cast<int32_t*>(take(entries));
    return used;
}

} // namespace

size_t compress_workspace_bytes(size_t input_size)
{
    parse_workspace counted{};
    return lay_out_workspace(nullptr, input_size, &counted);
}

compress_result compress_bytes(compress_format format, const uint8_t* input, size_t input_size, uint8_t* output,
                               size_t output_capacity, void* workspace, size_t workspace_bytes)
{
    if (input_size == 0 && !compress_takes_empty_input(format)) {
        return compress_result{compress_status::empty_input, 0};
    }
    if (input_size > compress_largest_input(format)) {
        return compress_result{compress_status::input_too_large, 0};
    }
    // The encoders are given no capacity, so the full bound is demanded even when the stream would
    // be far shorter: 65,536 bytes of input need 65,536 + 8,192 + 32 = 73,760.
    if (output_capacity < compress_output_bound(input_size)) {
        return compress_result{compress_status::output_too_small, 0};
    }
    if (workspace_bytes < compress_workspace_bytes(input_size)) {
        return compress_result{compress_status::workspace_too_small, 0};
    }
    parse_workspace parse{};
    lay_out_workspace(static_cast<unsigned char*>(workspace), input_size, &parse);

    switch (format) {
    case compress_format::zx0:
        return zx0_encode(false, input, input_size, output, parse);
    case compress_format::zx0_classic:
        return zx0_encode(true, input, input_size, output, parse);
    case compress_format::lzsa1:
        return lzsa1_encode(input, input_size, output, parse);
    case compress_format::lzsa2:
        return lzsa2_encode(input, input_size, output, parse);
    // Leaves the switch for the return below, so that every path returns a result.
    case compress_format::aplib:
        break;
    }
    return aplib_encode(input, input_size, output, parse);
}
