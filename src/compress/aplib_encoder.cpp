// aPLib, after Jørgen Ibsen's format as its depacker reads it: the first byte
// as it is, then tag bits (most significant first) choosing a literal byte, a
// four-bit near copy of one byte, a seven-bit short match, a match with a
// gamma-coded high offset, or a match at the last offset (only where a match
// did not come last); a short match at offset 0 ends the stream.
#include "compress/encoders.h"
#include "compress/stream_writer.h"

namespace {

constexpr uint32_t NEAR_BYTE_REACH = 15;

// Gamma2: a value of at least 2, each bit below the top followed by 1 when
// more follow and 0 after the last.
uint32_t gamma2_bits(uint32_t value)
{
    return 2 * bits_below_top(value);
}

// The length a normal match codes: shorter by one past 1,280 and past 32,000
// bytes back, by two under 128 (where two and three bytes are short matches).
uint32_t coded_length(uint32_t offset, uint32_t length)
{
    if (offset < 128) {
        return length - 2;
    }
    return length - (offset >= 1280 ? 1 : 0) - (offset >= 32000 ? 1 : 0);
}

uint32_t near_byte_distance(const uint8_t* input, size_t position)
{
    const uint8_t value = input[position];
    if (value == 0) {
        return 0;
    }
    const uint32_t reach = position < NEAR_BYTE_REACH ? static_cast<uint32_t>(position) : NEAR_BYTE_REACH;
    for (uint32_t distance = 1; distance <= reach; ++distance) {
        if (input[position - distance] == value) {
            return distance;
        }
    }
    return UINT32_MAX;
}

struct aplib_model {
    static constexpr int ARRIVALS = 64;
    static constexpr int OTHER_OFFSETS = 256;
    static constexpr uint32_t CHAIN_STEPS = 4096;
    static constexpr uint32_t CARRIED_LENGTH = 256;
    static constexpr uint32_t NEAR_OFFSET_MOST = 0;
    static constexpr uint32_t MIN_MATCH = 2;
    static constexpr uint32_t MAX_OFFSET = 65535;
    static constexpr bool COUNTS_LITERALS = false;
    static constexpr bool HAS_REPEAT = true;
    static constexpr uint16_t INITIAL_REPEAT = 0;

    uint32_t literal(const parse_arrival& from, const uint8_t* input, size_t position) const
    {
        if (from.after_match == 2) {
            return 8; // the first byte, without a tag
        }
        return near_byte_distance(input, position) != UINT32_MAX ? 3 + 4 : 1 + 8;
    }
    uint32_t run(uint32_t) const { return 0; }
    bool repeat_allowed(const parse_arrival& from) const { return from.after_match == 0; }
    uint32_t repeat(const parse_arrival&, size_t, uint32_t length) const
    {
        return length < 2 ? PARSE_NO_COST : 2 + gamma2_bits(2) + gamma2_bits(length);
    }
    uint32_t match(const parse_arrival& from, uint32_t offset, uint32_t length) const
    {
        if (from.after_match == 2 || length < 2) {
            return PARSE_NO_COST;
        }
        if (offset < 128 && length <= 3) {
            return 3 + 8;
        }
        const uint32_t shortest = offset < 128 ? 4u : 2u + (offset >= 1280 ? 1u : 0u) + (offset >= 32000 ? 1u : 0u);
        if (length < shortest) {
            return PARSE_NO_COST;
        }
        const uint32_t coded = coded_length(offset, length);
        const uint32_t high = (offset >> 8) + (from.after_match == 1 ? 2 : 3);
        return 2 + gamma2_bits(high) + 8 + gamma2_bits(coded);
    }
    uint32_t end(const parse_arrival& from) const { return from.after_match == 2 ? PARSE_NO_COST : 3 + 8; }
    int match_class(const parse_arrival& from) const { return from.after_match == 1 ? 1 : 0; }
};

void write_gamma2(stream_writer& writer, uint32_t value)
{
    for (uint32_t place = bits_below_top(value); place > 0; --place) {
        write_bit(writer, (value >> (place - 1)) & 1);
        write_bit(writer, place > 1 ? 1 : 0);
    }
}

void write_tag(stream_writer& writer, uint32_t bits, uint32_t count)
{
    for (uint32_t place = count; place > 0; --place) {
        write_bit(writer, (bits >> (place - 1)) & 1);
    }
}

} // namespace

compress_result aplib_encode(const uint8_t* input, size_t size, uint8_t* output, parse_workspace& workspace)
{
    size_t step_count = 0;
    uint32_t total_bits = 0;
    if (!optimal_parse(aplib_model{}, input, size, workspace, &step_count, &total_bits)) {
        return compress_result{compress_status::no_encoding, 0};
    }
    stream_writer writer = stream_writer_start(output);
    size_t position = 0;
    bool match_last = false;
    for (size_t index = 0; index < step_count; ++index) {
        const parse_step& step = workspace.steps[index];
        if (step.kind == PARSE_LITERAL) {
            const uint32_t distance = position == 0 ? UINT32_MAX : near_byte_distance(input, position);
            if (position == 0) {
                write_byte(writer, input[0]);
            } else if (distance != UINT32_MAX) {
                write_tag(writer, 7, 3);
                write_tag(writer, distance, 4);
            } else {
                write_bit(writer, 0);
                write_byte(writer, input[position]);
            }
            ++position;
            match_last = false;
            continue;
        }
        if (step.kind == PARSE_REPEAT) {
            write_tag(writer, 2, 2);
            write_gamma2(writer, 2);
            write_gamma2(writer, step.length);
        } else if (step.offset < 128 && step.length <= 3) {
            write_tag(writer, 6, 3);
            write_byte(writer, step.offset << 1 | (step.length - 2u));
        } else {
            write_tag(writer, 2, 2);
            write_gamma2(writer, (step.offset >> 8) + (match_last ? 2u : 3u));
            write_byte(writer, step.offset & 255);
            write_gamma2(writer, coded_length(step.offset, step.length));
        }
        position += step.length;
        match_last = true;
    }
    write_tag(writer, 6, 3);
    write_byte(writer, 0);
    (void)total_bits;
    return compress_result{compress_status::ok, writer.size};
}
