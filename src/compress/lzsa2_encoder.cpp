// LZSA2 raw blocks, after the LZSA2 block-format document: a byte token per
// command, nibble and byte extensions, five offset forms (5, 9, 13 and 16
// bits, or the repeat offset), and the end-of-data command of a raw block.
#include "compress/encoders.h"
#include "compress/stream_writer.h"

namespace {

constexpr uint32_t LZSA2_MIN_MATCH = 2;

// Must agree with write_literal_extension(). Counts up to 2 fit in the token, 3 to 17 take a
// nibble, 18 to 255 a nibble and a byte, and larger ones a nibble and three bytes.
uint32_t literal_extension_bits(uint32_t count)
{
    if (count < 3) {
        return 0;
    }
    if (count < 18) {
        return 4;
    }
    return count <= 18 + 237 ? 12 : 28;
}

uint32_t match_extension_bits(uint32_t length)
{
    if (length < 9) {
        return 0;
    }
    if (length < 24) {
        return 4;
    }
    return length <= 24 + 231 ? 12 : 28;
}

// Counts just the bits after the token. The three shorter forms keep one more offset bit in the
// token itself, so 4, 8 and 12 bits here reach 32, 512 and 8,704 bytes back.
uint32_t offset_bits(uint32_t offset)
{
    if (offset <= 32) {
        return 4;
    }
    if (offset <= 512) {
        return 8;
    }
    return offset <= 8704 ? 12 : 16;
}

struct lzsa2_model {
    static constexpr int ARRIVALS = 64;
    static constexpr int OTHER_OFFSETS = 256;
    static constexpr uint32_t CHAIN_STEPS = 4096;
    static constexpr uint32_t CARRIED_LENGTH = 256;
    static constexpr uint32_t NEAR_OFFSET_MOST = 0;
    static constexpr uint32_t MIN_MATCH = LZSA2_MIN_MATCH;
    static constexpr uint32_t MAX_OFFSET = 65535;
    static constexpr bool COUNTS_LITERALS = true;
    static constexpr bool HAS_REPEAT = true;
    static constexpr uint16_t INITIAL_REPEAT = 0;

    uint32_t literal(const parse_arrival&, const uint8_t*, size_t) const { return 8; }
    uint32_t run(uint32_t literals) const { return literal_extension_bits(literals); }
    bool repeat_allowed(const parse_arrival&) const { return true; }
    uint32_t repeat(const parse_arrival&, size_t, uint32_t length) const
    {
        // The token alone names the repeat offset, so only the length can add bits.
        return length < LZSA2_MIN_MATCH ? PARSE_NO_COST : 8 + match_extension_bits(length);
    }
    uint32_t match(const parse_arrival&, uint32_t offset, uint32_t length) const
    {
        if (length < LZSA2_MIN_MATCH) {
            return PARSE_NO_COST;
        }
        // Offset 600 with length 10 costs 8 + 12 + 4 = 24 bits.
        return 8 + offset_bits(offset) + match_extension_bits(length);
    }
    uint32_t end(const parse_arrival&) const
    {
        return 8 + 4 + 8; // a repeat-offset token, nibble 15 and 232
    }
    int match_class(const parse_arrival&) const { return 0; }
};

// Nibble 15 means a byte follows, and byte 239 that a 16-bit count follows, low byte first. A
// count of 20 gives nibble 15 and byte 2; 300 gives 15, 239, 44, 1.
void write_literal_extension(stream_writer& writer, uint32_t count)
{
    if (count < 3) {
        return;
    }
    if (count < 18) {
        write_nibble(writer, count - 3);
        return;
    }
    write_nibble(writer, 15);
    if (count <= 18 + 237) {
        write_byte(writer, count - 18);
    } else {
        write_byte(writer, 239);
        write_byte(writer, count & 255);
        write_byte(writer, count >> 8);
    }
}

// The single byte stops at 231 (length 255), which leaves 232 for the end of data and 233 for a
// 16-bit length.
void write_match_extension(stream_writer& writer, uint32_t length)
{
    if (length < 9) {
        return;
    }
    if (length < 24) {
        write_nibble(writer, length - 9);
        return;
    }
    write_nibble(writer, 15);
    if (length <= 24 + 231) {
        write_byte(writer, length - 24);
    } else {
        write_byte(writer, 233);
        write_byte(writer, length & 255);
        write_byte(writer, length >> 8);
    }
}

// The token's offset form (bits 7-5) and the offset's nibbles and bytes.
uint32_t offset_form(uint32_t offset, bool repeat)
{
    if (repeat) {
        return 7;
    }
    const uint32_t negative = 65536u - offset;
    if (offset <= 32) {
        // The form's lowest bit is an offset bit inverted, here the lowest of five. Offset 5 is
        // 0xFFFB, whose low five bits are 11011: the form is 0 and write_offset() sends the upper
        // four as nibble 13.
        return ((negative & 1) ^ 1);
    }
    if (offset <= 512) {
        return 2 | (((negative >> 8) & 1) ^ 1);
    }
    if (offset <= 8704) {
        // Adding 512 shifts offsets 513 to 8,704 onto 1 to 8,192, which 13 bits can hold. Offset
        // 600 becomes 0xFFA8: form 4, nibble 15, byte 0xA8. write_offset() must raise by the same
        // amount.
        return 4 | ((((negative + 512) >> 8) & 1) ^ 1);
    }
    return 6;
}

void write_offset(stream_writer& writer, uint32_t offset)
{
    const uint32_t negative = 65536u - offset;
    if (offset <= 32) {
        write_nibble(writer, (negative >> 1) & 15);
    } else if (offset <= 512) {
        write_byte(writer, negative & 255);
    } else if (offset <= 8704) {
        const uint32_t raised = (negative + 512) & 0xFFFF;
        write_nibble(writer, (raised >> 9) & 15);
        write_byte(writer, raised & 255);
    } else {
        // High byte first, unlike the 16-bit counts and lengths in the extensions.
        write_byte(writer, negative >> 8);
        write_byte(writer, negative & 255);
    }
}

} // namespace

compress_result lzsa2_encode(const uint8_t* input, size_t size, uint8_t* output, parse_workspace& workspace)
{
    size_t step_count = 0;
    uint32_t total_bits = 0;
    if (!optimal_parse(lzsa2_model{}, input, size, workspace, &step_count, &total_bits)) {
        return compress_result{compress_status::no_encoding, 0};
    }
    stream_writer writer = stream_writer_start(output);
    size_t position = 0;
    size_t literals_from = 0;
    // The extra turn after the last step writes the closing literals and the end command; a
    // literal step before it just lengthens the pending run.
    for (size_t index = 0; index <= step_count; ++index) {
        const bool last = index == step_count;
        if (!last && workspace.steps[index].kind == PARSE_LITERAL) {
            ++position;
            continue;
        }
        const uint32_t literals = static_cast<uint32_t>(position - literals_from);
        const uint32_t literal_field = (literals < 3 ? literals : 3) << 3;
        if (last) {
            // Form 7 is the repeat offset, so no offset bytes come between the literals and the
            // end's nibble and byte; a match field of 7 calls for that nibble.
            write_byte(writer, 7u << 5 | literal_field | 7);
        } else {
            const parse_step& step = workspace.steps[index];
            const uint32_t code = step.length - LZSA2_MIN_MATCH;
            // Form in bits 5 to 7, literals in 3 and 4, match code in the low three. Two literals,
            // offset 5 and length 4 give 0 | 0x10 | 2 = 0x12.
            write_byte(writer, offset_form(step.offset, step.kind == PARSE_REPEAT) << 5 | literal_field |
                                   (code < 7 ? code : 7));
        }
        write_literal_extension(writer, literals);
        for (size_t i = literals_from; i < position; ++i) {
            write_byte(writer, input[i]);
        }
        if (last) {
            write_nibble(writer, 15);
            write_byte(writer, 232);
            break;
        }
        const parse_step& step = workspace.steps[index];
        // A repeat's form has already told the decoder which offset to use, and any offset written
        // here would be read as the next field.
        if (step.kind != PARSE_REPEAT) {
            write_offset(writer, step.offset);
        }
        write_match_extension(writer, step.length);
        position += step.length;
        literals_from = position;
    }
    (void)total_bits;
    return compress_result{compress_status::ok, writer.size};
}
