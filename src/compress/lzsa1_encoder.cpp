// LZSA1 raw blocks, after the LZSA1 block-format document: a byte token per
// command (offset size, literal count, match length), byte extensions, an
// offset of one or two bytes, and the end-of-data command of a raw block.
#include "compress/encoders.h"
#include "compress/stream_writer.h"

namespace {

constexpr uint32_t LZSA1_MIN_MATCH = 3;

// The bits write_literal_extension() spends on a count; change both together, or the parse weighs
// sizes the stream does not have. Counts up to 6 fit in the token, 7 to 255 take one byte, 256 to
// 511 two and larger ones three.
uint32_t literal_extension_bits(uint32_t count)
{
    if (count < 7) {
        return 0;
    }
    if (count <= 7 + 248) {
        return 8;
    }
    return count <= 511 ? 16 : 24;
}

// Needs a length of at least 3, or the subtraction wraps. The one-byte form ends at length 255,
// where its byte reaches 237: 238 and 239 announce the longer forms.
uint32_t match_extension_bits(uint32_t length)
{
    const uint32_t code = length - LZSA1_MIN_MATCH;
    if (code < 15) {
        return 0;
    }
    if (code <= 15 + 237) {
        return 8;
    }
    return length <= 511 ? 16 : 24;
}

struct lzsa1_model {
    static constexpr int ARRIVALS = 2;
    static constexpr int OTHER_OFFSETS = 0;
    static constexpr uint32_t CHAIN_STEPS = 2048;
    static constexpr uint32_t CARRIED_LENGTH =
        1024; // searched on in longer runs: a sparse map gains a byte, two ways keep it quick
    static constexpr uint32_t NEAR_OFFSET_MOST = 256; // a farther offset takes two bytes, whatever it is
    static constexpr uint32_t MIN_MATCH = LZSA1_MIN_MATCH;
    static constexpr uint32_t MAX_OFFSET = 65535;
    static constexpr bool COUNTS_LITERALS = true;
    static constexpr bool HAS_REPEAT = false;
    static constexpr uint16_t INITIAL_REPEAT = 0;

    // A literal costs its byte alone; run() adds the extension, and the token is charged to the
    // match or end that closes the run.
    uint32_t literal(const parse_arrival&, const uint8_t*, size_t) const { return 8; }
    uint32_t run(uint32_t literals) const { return literal_extension_bits(literals); }
    bool repeat_allowed(const parse_arrival&) const { return false; }
    uint32_t repeat(const parse_arrival&, size_t, uint32_t) const { return PARSE_NO_COST; }
    uint32_t match(const parse_arrival&, uint32_t offset, uint32_t length) const
    {
        if (length < LZSA1_MIN_MATCH) {
            return PARSE_NO_COST;
        }
        // Token, offset, extension: offset 300 with length 20 costs 8 + 16 + 8 = 32 bits.
        return 8 + (offset <= 256 ? 8 : 16) + match_extension_bits(length);
    }
    uint32_t end(const parse_arrival&) const
    {
        return 8 + 8 + 24; // token, a zero offset byte, 238 and a zero 16-bit length
    }
    int match_class(const parse_arrival&) const { return 0; }
};

// The first byte tells the forms apart: up to 248 it is the count less 7, 250 means 256 plus the
// next byte, and 249 precedes a 16-bit count, low byte first. A count of 300 gives 250, 44; 600
// gives 249, 88, 2.
void write_literal_extension(stream_writer& writer, uint32_t count)
{
    if (count < 7) {
        return;
    }
    if (count <= 7 + 248) {
        write_byte(writer, count - 7);
    } else if (count <= 511) {
        write_byte(writer, 250);
        write_byte(writer, count - 256);
    } else {
        write_byte(writer, 249);
        write_byte(writer, count & 255);
        write_byte(writer, count >> 8);
    }
}

void write_match_extension(stream_writer& writer, uint32_t length)
{
    const uint32_t code = length - LZSA1_MIN_MATCH;
    if (code < 15) {
        return;
    }
    if (code <= 15 + 237) {
        write_byte(writer, code - 15);
    } else if (length <= 511) {
        write_byte(writer, 239);
        write_byte(writer, length - 256);
    } else {
        write_byte(writer, 238);
        write_byte(writer, length & 255);
        write_byte(writer, length >> 8);
    }
}

} // namespace

compress_result lzsa1_encode(const uint8_t* input, size_t size, uint8_t* output, parse_workspace& workspace)
{
    size_t step_count = 0;
    uint32_t total_bits = 0;
    if (!optimal_parse(lzsa1_model{}, input, size, workspace, &step_count, &total_bits)) {
        return compress_result{compress_status::no_encoding, 0};
    }
    stream_writer writer = stream_writer_start(output);
    size_t position = 0;
    size_t literals_from = 0;
    // Runs one turn past the last step, so that literals left at the end go out with the end
    // command.
    for (size_t index = 0; index <= step_count; ++index) {
        const bool last = index == step_count;
        // Literals are only passed over here: the token comes before them and needs the length of
        // the whole run.
        if (!last && workspace.steps[index].kind == PARSE_LITERAL) {
            ++position;
            continue;
        }
        const uint32_t literals = static_cast<uint32_t>(position - literals_from);
        const uint32_t literal_field = (literals < 7 ? literals : 7) << 4;
        if (last) {
            write_byte(writer, literal_field | 15);
        } else {
            const parse_step& step = workspace.steps[index];
            const uint32_t code = step.length - LZSA1_MIN_MATCH;
            // Bit 7 marks a two-byte offset, bits 4 to 6 hold the literal count and the low four
            // the match code; 7 and 15 mean an extension follows. Two literals, offset 300 and
            // length 5 give 0x80 | 0x20 | 2 = 0xA2.
            write_byte(writer, (step.offset > 256 ? 0x80 : 0) | literal_field | (code < 15 ? code : 15));
        }
        write_literal_extension(writer, literals);
        for (size_t i = literals_from; i < position; ++i) {
            write_byte(writer, input[i]);
        }
        if (last) {
            write_byte(writer, 0);
            write_byte(writer, 238);
            write_byte(writer, 0);
            write_byte(writer, 0);
            break;
        }
        const parse_step& step = workspace.steps[index];
        // The offset is written as a negative 16-bit number, low byte first. Up to 256 its high
        // byte is 0xFF and is left out: 256 is 0xFF00 and writes 0, while 300 is 0xFED4 and writes
        // 0xD4, 0xFE.
        const uint32_t negative = 65536u - step.offset;
        write_byte(writer, negative & 255);
        if (step.offset > 256) {
            write_byte(writer, negative >> 8);
        }
        write_match_extension(writer, step.length);
        position += step.length;
        literals_from = position;
    }
    (void)total_bits;
    return compress_result{compress_status::ok, writer.size};
}
