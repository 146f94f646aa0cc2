// The compressors against the tests' own decoders: seeded round trips of
// every kind of data in every format, golden streams of small worked inputs
// (the ones docs/FORMATS.md takes apart), the edges of the input's size, and
// the refusals.
#include "compress/compress.h"
#include "stream_decoders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Compresses generated and hand-written inputs and judges the result in two ways: by decoding the
// stream back to the input, and by comparing its bytes or size with known values. Inputs come from
// seeded_data, bytes_of or from_hex and pass through compress_vector, which supplies the buffers;
// expect_round_trip then hands the stream to the decoder picked by decoder_of. Tests that loop
// over this list cover a new format only once it is added here and given a case in decoder_of. The
// last test turns to the ZX0 decoder itself, since a round trip proves little if the decoder
// accepts broken streams.
const compress_format ALL_FORMATS[] = {compress_format::zx0, compress_format::zx0_classic, compress_format::lzsa1,
                                       compress_format::lzsa2, compress_format::aplib};

// The switch has no default, so compilers that warn about unhandled enumerators can point out a
// format added later. Until it gets its own case, such a format would fall through to the aPLib
// decoder at the end.
decode_format decoder_of(compress_format format) {
    switch (format) {
    case compress_format::zx0:
        return decode_format::zx0;
    case compress_format::zx0_classic:
        return decode_format::zx0_classic;
    case compress_format::lzsa1:
        return decode_format::lzsa1;
    case compress_format::lzsa2:
        return decode_format::lzsa2;
    case compress_format::aplib:
        break;
    }
    return decode_format::aplib;
}

// Sizes both buffers with the library's own bound functions, so a refusal seen through this helper
// comes from the input, not from a short buffer. The stream is cut to the written size only on ok;
// after a refusal it keeps its full bound length, so callers must check the status before using
// it.
compress_result compress_vector(compress_format format, const std::vector<uint8_t>& input,
                                std::vector<uint8_t>& stream) {
    stream.assign(compress_output_bound(input.size()), 0);
    std::vector<unsigned char> workspace(compress_workspace_bytes(input.size()));
    const compress_result result = compress_bytes(format, input.data(), input.size(), stream.data(), stream.size(),
                                                  workspace.data(), workspace.size());
    if (result.status == compress_status::ok) {
        stream.resize(result.size);
    }
    return result;
}

// The ASSERT lines return from this helper only, so the calling test goes on with its next input
// after a failure. That is why every message carries the format and a description of the data.
void expect_round_trip(compress_format format, const std::vector<uint8_t>& input, const std::string& what) {
    std::vector<uint8_t> stream;
    const compress_result result = compress_vector(format, input, stream);
    ASSERT_EQ(result.status, compress_status::ok) << compress_format_name(format) << " " << what;
    std::vector<uint8_t> decoded;
    ASSERT_TRUE(decode_stream(decoder_of(format), stream.data(), stream.size(), COMPRESS_SEGMENT_BYTES, decoded))
        << compress_format_name(format) << " " << what << ": the stream does not decode";
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both vectors, which can hold 64
    // KiB each.
    EXPECT_TRUE(decoded == input) << compress_format_name(format) << " " << what << ": decodes to other bytes";
}

// Stops at the first zero byte, so inputs that contain zeros cannot be written this way.
std::vector<uint8_t> bytes_of(const char* text) {
    return std::vector<uint8_t>(text, text + std::strlen(text));
}

std::vector<uint8_t> from_hex(const char* hex) {
    std::vector<uint8_t> bytes;
    // Takes two digits at a time, so "41c0" gives 0x41 and 0xC0. The second test is reached only
    // if the first character is not the terminator, which keeps the read inside the string; an odd
    // last digit is dropped.
    for (size_t i = 0; hex[i] != 0 && hex[i + 1] != 0; i += 2) {
        bytes.push_back(static_cast<uint8_t>(std::stoi(std::string(hex + i, 2), nullptr, 16)));
    }
    return bytes;
}

// Data of the shapes tilvex-pack writes: noise, few values, runs, and repeated
// blocks (tiles and map rows) with a few bytes changed.
std::vector<uint8_t> seeded_data(int kind, size_t size, uint32_t seed) {
    // The standard fixes the output sequence of mt19937, and the code reduces it with % instead of
    // a library distribution, so a seed gives the same bytes on every platform.
    std::mt19937 random(seed);
    std::vector<uint8_t> data(size);
    for (size_t i = 0; i < size; ++i) {
        switch (kind) {
        case 0:
            data[i] = static_cast<uint8_t>(random());
            break;
        case 1:
            // About one byte in four is not zero: a third of the draws pick a value from 0 to 3,
            // and one of those four is zero again.
            data[i] = static_cast<uint8_t>(random() % 3 == 0 ? random() % 4 : 0);
            break;
        case 2:
            // Repeats the previous byte except about once in 40, when a value from 0 to 4 is
            // drawn. The first byte has no predecessor and is always drawn.
            data[i] = i > 0 && random() % 40 != 0 ? data[i - 1] : static_cast<uint8_t>(random() % 5);
            break;
        default: {
            // A distance from 32 to 2,048 in steps of 32, drawn anew for each byte, so a copied
            // byte keeps its column within a 32-byte block. Where the distance reaches before the
            // start, a fresh value with two equal hex digits is used, such as 3 * 17 = 0x33.
            const size_t back = 32u * (1 + random() % 64);
            data[i] = i >= back && random() % 16 != 0 ? data[i - back] : static_cast<uint8_t>(random() % 16 * 17);
        }
        }
    }
    return data;
}

// The seed restarts at 1 for each format, so all formats see the same 40 inputs. A failure message
// gives the kind, size and seed needed to rebuild its input: kind 1 at size 1 has seed 11, after
// the ten sizes of kind 0.
TEST(compress, seeded_data_of_every_kind_and_size_decodes_to_itself_in_every_format) {
    const size_t sizes[] = {1, 2, 3, 4, 17, 255, 256, 300, 1000, 4096};
    for (compress_format format : ALL_FORMATS) {
        uint32_t seed = 1;
        for (int kind = 0; kind < 4; ++kind) {
            for (size_t size : sizes) {
                expect_round_trip(format, seeded_data(kind, size, seed),
                                  "kind " + std::to_string(kind) + " size " + std::to_string(size) + " seed " +
                                      std::to_string(seed));
                ++seed;
            }
        }
    }
}

TEST(compress, a_whole_segment_of_runs_and_noise_decodes_to_itself) {
    const std::vector<uint8_t> zeros(COMPRESS_SEGMENT_BYTES, 0);
    for (compress_format format : ALL_FORMATS) {
        expect_round_trip(format, zeros, "64 KiB of zeros");
    }
    // Runs past every length field's short forms, between literals: LZSA's
    // 8- and 16-bit lengths, ZX0's long gamma codes.
    std::vector<uint8_t> runs = seeded_data(0, COMPRESS_SEGMENT_BYTES, 3);
    // Leaves runs at 1,000 to 16,999, 20,000 to 36,999, 40,000 to 56,999 and 60,000 to 63,535,
    // with 3,000 bytes of noise between them and noise at both ends.
    for (size_t i = 1000; i < COMPRESS_SEGMENT_BYTES - 2000; ++i) {
        runs[i] = i % 20000 < 17000 ? 0x11 : runs[i];
    }
    expect_round_trip(compress_format::lzsa1, runs, "64 KiB of long runs");
    // The longest literal run a 16-bit count holds.
    expect_round_trip(compress_format::lzsa1, seeded_data(0, COMPRESS_SEGMENT_BYTES, 7), "64 KiB of noise");
}

// Long runs after varied data: every arrival then holds another repeat
// offset, and inside a run each reaches the run's end (ZX0 took 5 s on a
// whole segment of such). Each run costs a few bytes, so the streams stay
// near the noise's size.
TEST(compress, long_runs_after_varied_data_decode_to_themselves_and_cost_only_the_varied_part) {
    const size_t noise = 2500;
    std::vector<uint8_t> input = seeded_data(0, noise, 11);
    const size_t run_lengths[] = {4500, 4500, 4000, 884};
    const uint8_t values[] = {0x11, 0x00, 0x11, 0xff};
    for (int run = 0; run < 4; ++run) {
        input.insert(input.end(), run_lengths[run], values[run]);
    }
    // 2,500 bytes of noise and 13,884 of runs make 16,384; changing a run length or the noise size
    // means rebalancing the others.
    ASSERT_EQ(input.size(), COMPRESS_SEGMENT_BYTES / 4);
    const compress_format slowest[] = {compress_format::zx0, compress_format::aplib};
    for (compress_format format : slowest) {
        expect_round_trip(format, input, "16 KiB: noise, then long runs");
        std::vector<uint8_t> stream;
        // Compressed a second time because expect_round_trip keeps its stream to itself.
        ASSERT_EQ(compress_vector(format, input, stream).status, compress_status::ok);
        // The limit is 2,500 + 312 + 64 = 2,876 bytes, far below the 16,384 of the input, so
        // coding even one of the three longest runs as literals would break it.
        EXPECT_LE(stream.size(), noise + noise / 8 + 64) << compress_format_name(format);
    }
    // Runs of three values, each of 300 to 3,000 bytes, after a little noise.
    std::mt19937 random(5);
    std::vector<uint8_t> few = seeded_data(0, 500, 12);
    while (few.size() < 6000) {
        few.insert(few.end(), 300 + random() % 2700, static_cast<uint8_t>(random() % 3));
    }
    // The last run usually overshoots, so it is cut to the stated size.
    few.resize(6000);
    for (compress_format format : ALL_FORMATS) {
        expect_round_trip(format, few, "6,000 bytes: runs of three values");
    }
}

// The input is plain text ended by a zero byte; the stream is written as pairs of hex digits
// without spaces.
struct golden_case {
    compress_format format;
    const char* input;
    const char* stream; // hex
};

// The streams docs/FORMATS.md takes apart; each was also read back by the
// format's reference decoder.
const golden_case GOLDEN[] = {
    {compress_format::zx0, "A", "d5415560"},
    {compress_format::zx0, "ABRA ABRACADABRA", "1f4142524120f6ab4344f5f25558"},
    {compress_format::zx0_classic, "A", "c0410020"},
    {compress_format::zx0_classic, "ABRA ABRACADABRA", "1f4142524120f6ab4344f0f20008"},
    {compress_format::lzsa1, "", "0f00ee0000"},
    {compress_format::lzsa1, "A", "1f4100ee0000"},
    {compress_format::lzsa1, "ABRA ABRACADABRA", "514142524120fb31434144f90f00ee0000"},
    {compress_format::lzsa2, "", "e7f0e8"},
    {compress_format::lzsa2, "A", "ef41f0e8"},
    {compress_format::lzsa2, "ABRA ABRACADABRA", "1a2d41425241201a0c434144e7f0e8"},
    {compress_format::aplib, "A", "41c000"},
    {compress_format::aplib, "ABRA ABRACADABRA", "41394252a8200572435144078000"},
};

// The comparison is byte for byte, so an encoder change that picks another parse of the same size
// fails here even though the stream still decodes.
TEST(compress, small_worked_inputs_give_the_golden_streams) {
    for (const golden_case& golden : GOLDEN) {
        std::vector<uint8_t> stream;
        ASSERT_EQ(compress_vector(golden.format, bytes_of(golden.input), stream).status, compress_status::ok);
        EXPECT_EQ(stream, from_hex(golden.stream)) << compress_format_name(golden.format) << " \"" << golden.input
                                                   << "\"";
    }
}

TEST(compress, long_runs_take_the_fewest_bytes_the_format_has) {
    // 3,000 equal bytes: one literal and one match at offset 1 (ZX0: 9 + 1 +
    // 3 + 8 + 23 + 18 bits; aPLib: 8 + 2 + 4 + 8 + 22 + 11).
    const std::vector<uint8_t> run(3000, 0x5A);
    // The LZSA1 size adds up as token, literal, one offset byte and a three-byte length, 6 in all,
    // plus the five-byte end command.
    const struct {
        compress_format format;
        size_t size;
    } best[] = {{compress_format::zx0, 7},   {compress_format::zx0_classic, 7}, {compress_format::lzsa1, 11},
                {compress_format::lzsa2, 9}, {compress_format::aplib, 7}};
    for (const auto& expected : best) {
        std::vector<uint8_t> stream;
        ASSERT_EQ(compress_vector(expected.format, run, stream).status, compress_status::ok);
        EXPECT_EQ(stream.size(), expected.size) << compress_format_name(expected.format);
    }
}

TEST(compress, noise_costs_no_more_than_one_literal_run) {
    // Incompressible bytes: ZX0 stores them as one run (a 25-bit length and
    // the 18-bit end), LZSA1 as one command with a three-byte count.
    const std::vector<uint8_t> noise = seeded_data(0, 5000, 5);
    std::vector<uint8_t> stream;
    ASSERT_EQ(compress_vector(compress_format::zx0, noise, stream).status, compress_status::ok);
    // 25 + 18 = 43 bits round up to 6 bytes on top of the 5,000 literals.
    EXPECT_LE(stream.size(), 5006u);
    ASSERT_EQ(compress_vector(compress_format::lzsa1, noise, stream).status, compress_status::ok);
    // 5,000 literals, 3 bytes of count and the 5 bytes of the end command, whose token also
    // carries the literal run.
    EXPECT_LE(stream.size(), 5008u);
}

TEST(compress, refusals_say_why_and_write_nothing) {
    std::vector<uint8_t> stream;
    const std::vector<uint8_t> nothing;
    for (compress_format format : ALL_FORMATS) {
        const compress_result empty = compress_vector(format, nothing, stream);
        EXPECT_EQ(empty.status, compress_takes_empty_input(format) ? compress_status::ok : compress_status::empty_input)
            << compress_format_name(format);
        // One byte past the largest segment. Zeros compress to very little, so the refusal is
        // about the input's length, not the stream's.
        const std::vector<uint8_t> over(COMPRESS_SEGMENT_BYTES + 1, 0);
        EXPECT_EQ(compress_vector(format, over, stream).status, compress_status::input_too_large);
    }
    const std::vector<uint8_t> input = bytes_of("ABRA ABRACADABRA");
    // One byte under the bound. The golden stream for this input is only 14 bytes, so the refusal
    // depends on the bound and not on what the stream would need; the 0xEE fill then shows that no
    // byte was touched.
    std::vector<uint8_t> output(compress_output_bound(input.size()) - 1, 0xEE);
    std::vector<unsigned char> workspace(compress_workspace_bytes(input.size()));
    EXPECT_EQ(compress_bytes(compress_format::zx0, input.data(), input.size(), output.data(), output.size(),
                             workspace.data(), workspace.size())
                  .status,
              compress_status::output_too_small);
    EXPECT_EQ(output, std::vector<uint8_t>(output.size(), 0xEE));
    // Brings the output back to the full bound, so that the workspace size is the only thing left
    // to refuse.
    output.resize(output.size() + 1, 0xEE);
    EXPECT_EQ(compress_bytes(compress_format::zx0, input.data(), input.size(), output.data(), output.size(),
                             workspace.data(), workspace.size() - 1)
                  .status,
              compress_status::workspace_too_small);
}

TEST(compress, format_names_read_back) {
    for (compress_format format : ALL_FORMATS) {
        compress_format read = compress_format::aplib;
        ASSERT_TRUE(compress_format_from_name(compress_format_name(format), &read));
        EXPECT_EQ(read, format);
    }
    compress_format read;
    // Names must match exactly: neither another letter case nor a shared beginning is accepted.
    EXPECT_FALSE(compress_format_from_name("ZX0", &read));
    EXPECT_FALSE(compress_format_from_name("lzsa", &read));
}

TEST(compress_decoders, streams_that_run_short_or_reach_before_the_start_are_refused) {
    std::vector<uint8_t> decoded;
    // A ZX0 match at offset 5 after one literal.
    const std::vector<uint8_t> reach = from_hex("d541f6ab");
    EXPECT_FALSE(decode_stream(decode_format::zx0, reach.data(), reach.size(), 100, decoded));
    const std::vector<uint8_t> golden = from_hex("1f4142524120f6ab4344f5f25558");
    // Tries each proper prefix, from 0 to 13 of the 14 bytes; none of them holds the complete end
    // marker.
    for (size_t cut = 0; cut < golden.size(); ++cut) {
        EXPECT_FALSE(decode_stream(decode_format::zx0, golden.data(), cut, 100, decoded)) << cut;
    }
    // The text is 16 bytes long, so a limit of 15 must refuse it and 16 must accept it. The
    // accepted case also shows that the cuts above failed for their length, not for a bad stream.
    EXPECT_FALSE(decode_stream(decode_format::zx0, golden.data(), golden.size(), 15, decoded));
    ASSERT_TRUE(decode_stream(decode_format::zx0, golden.data(), golden.size(), 16, decoded));
}

} // namespace
