// ZX0, after Einar Saukas's description: literal runs and matches told apart
// by one bit, lengths and the offset's high part in interlaced Elias gamma
// codes, the offset's low seven bits in a byte. The modern form stores the
// high part's code bits inverted; the classic form does not.
#include "compress/encoders.h"
#include "compress/stream_writer.h"

namespace {

constexpr uint32_t ZX0_MAX_OFFSET = 32640; // a high part of 255 at most: 256 is the end marker
constexpr uint32_t ZX0_END_HIGH_PART = 256;

uint32_t gamma_bits(uint32_t value)
{
    return 2 * bits_below_top(value) + 1;
}

uint32_t high_part(uint32_t offset)
{
    return (offset - 1) / 128 + 1;
}

struct zx0_model {
    static constexpr int ARRIVALS = 64;
    static constexpr int OTHER_OFFSETS = 256;
    static constexpr uint32_t CHAIN_STEPS = 4096;
    static constexpr uint32_t CARRIED_LENGTH = 256;
    static constexpr uint32_t NEAR_OFFSET_MOST = 0;
    static constexpr uint32_t MIN_MATCH = 2;
    static constexpr uint32_t MAX_OFFSET = ZX0_MAX_OFFSET;
    static constexpr bool COUNTS_LITERALS = true;
    static constexpr bool HAS_REPEAT = true;
    static constexpr uint16_t INITIAL_REPEAT = 1;

    uint32_t literal(const parse_arrival& from, const uint8_t*, size_t) const
    {
        return from.after_match == 1 ? 1 + 8 : 8; // the first run has no bit before it
    }
    uint32_t run(uint32_t literals) const { return literals == 0 ? 0 : gamma_bits(literals); }
    bool repeat_allowed(const parse_arrival& from) const
    {
        return from.after_match == 0; // only a literal run comes before a repeat
    }
    uint32_t repeat(const parse_arrival&, size_t, uint32_t length) const { return 1 + gamma_bits(length); }
    uint32_t match(const parse_arrival& from, uint32_t offset, uint32_t length) const
    {
        if (from.after_match == 2 || length < 2) {
            return PARSE_NO_COST;
        }
        // The low byte carries the first bit of the length's code.
        return 1 + gamma_bits(high_part(offset)) + 8 + gamma_bits(length - 1) - 1;
    }
    uint32_t end(const parse_arrival& from) const
    {
        return from.after_match == 2 ? PARSE_NO_COST : 1 + gamma_bits(ZX0_END_HIGH_PART);
    }
    int match_class(const parse_arrival&) const { return 0; }
};

// The code of a value of at least 1: below the top bit, each bit after a 0,
// then a 1. The first bit may already stand in the offset's low byte.
void write_gamma(stream_writer& writer, uint32_t value, bool invert, bool skip_first)
{
    bool first = true;
    for (uint32_t place = bits_below_top(value); place > 0; --place) {
        if (!(first && skip_first)) {
            write_bit(writer, 0);
        }
        first = false;
        const uint32_t bit = (value >> (place - 1)) & 1;
        write_bit(writer, invert ? bit ^ 1 : bit);
    }
    if (!(first && skip_first)) {
        write_bit(writer, 1);
    }
}

} // namespace

compress_result zx0_encode(bool classic, const uint8_t* input, size_t size, uint8_t* output, parse_workspace& workspace)
{
    size_t step_count = 0;
    uint32_t total_bits = 0;
    if (!optimal_parse(zx0_model{}, input, size, workspace, &step_count, &total_bits)) {
        return compress_result{compress_status::no_encoding, 0};
    }
    const bool invert = !classic;
    stream_writer writer = stream_writer_start(output);
    size_t position = 0;
    bool started = false;
    for (size_t index = 0; index < step_count;) {
        const parse_step& step = workspace.steps[index];
        if (step.kind == PARSE_LITERAL) {
            size_t run = 0;
            while (index + run < step_count && workspace.steps[index + run].kind == PARSE_LITERAL) {
                ++run;
            }
            if (started) {
                write_bit(writer, 0); // after a match: literals
            }
            write_gamma(writer, static_cast<uint32_t>(run), false, false);
            for (size_t i = 0; i < run; ++i) {
                write_byte(writer, input[position + i]);
            }
            position += run;
            index += run;
        } else if (step.kind == PARSE_REPEAT) {
            write_bit(writer, 0); // after literals: the last offset
            write_gamma(writer, step.length, false, false);
            position += step.length;
            ++index;
        } else {
            write_bit(writer, 1);
            write_gamma(writer, high_part(step.offset), invert, false);
            const uint32_t low = 127 - ((step.offset - 1u) & 127);
            const uint32_t length_code = step.length - 1u;
            write_byte(writer, low << 1 | (length_code == 1 ? 1 : 0));
            write_gamma(writer, length_code, false, true);
            position += step.length;
            ++index;
        }
        started = true;
    }
    write_bit(writer, 1);
    write_gamma(writer, ZX0_END_HIGH_PART, invert, false);
    (void)total_bits;
    return compress_result{compress_status::ok, writer.size};
}
