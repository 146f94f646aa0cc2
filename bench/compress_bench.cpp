// The compressors on a corpus of tilvex-pack outputs: every file in every
// format, each stream checked by the tests' decoders and, where the reference
// tools are given, by their own decoders; sizes side by side with theirs, and
// the time to compress the largest file (the 32 KiB tile set) against theirs.
//
//   compress_bench FILE...
//
// The reference tools are run when their paths are in the environment:
//   TILVEX_SALVADOR=/path/salvador   zx0, zx0-classic (-classic)
//   TILVEX_LZSA=/path/lzsa           lzsa1 (-r -f1), lzsa2 (-r -f2)
//   TILVEX_APULTRA=/path/apultra     aplib
// A reference time includes starting its process; ours is the compression
// call alone (the median of ROUNDS, default 5).
#include "compress/compress.h"
#include "stream_decoders.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Compresses each file in every format, proves each stream by decoding it, and prints the sizes as
// a table. The first pass over the files also gathers the totals per format and finds the largest
// file, which a second pass then compresses repeatedly for timing. Reference tools run through the
// shell and exchange data by files in a scratch directory, so a tool that is not configured simply
// leaves its figures out. A refused or wrongly decoded stream makes the exit status 1, while a
// size above the reference is only reported.
struct reference_tool {
    const char* variable;
    const char* options;
};

// Indexed by format number, so the rows must stay in the order of compress_format. One program can
// serve two formats through different options.
const reference_tool REFERENCES[COMPRESS_FORMAT_COUNT] = {
    {"TILVEX_SALVADOR", ""}, {"TILVEX_SALVADOR", "-classic"}, {"TILVEX_LZSA", "-r -f1"},
    {"TILVEX_LZSA", "-r -f2"}, {"TILVEX_APULTRA", ""},
};

// Reads to the end in 64 KiB pieces, so the size need not be known beforehand. An empty file
// succeeds with empty bytes; a failed open leaves the vector as it was.
bool read_file(const std::string& path, std::vector<uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    bytes.clear();
    uint8_t buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    std::fclose(file);
    return true;
}

bool write_file(const std::string& path, const uint8_t* bytes, size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(bytes, 1, size, file) == size;
    // fclose stands first so that the file is closed even after a short write, and because
    // buffered bytes may fail only when they are flushed here.
    return std::fclose(file) == 0 && written;
}

double milliseconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Sorts its own copy, leaving the caller's times in order. An even count takes the upper of the
// middle two, so four values give the third; no values give 0.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

struct format_totals {
    size_t raw = 0;
    size_t ours = 0;
    size_t reference = 0;
    // Stays true only while every counted stream has a reference size. After one is missing, the
    // reference sum covers fewer files than ours and the two can't be compared.
    bool have_reference = true;
    int over_target = 0; // streams past the reference + 0.5%
};

std::string quoted(const std::string& text) {
    return "'" + text + "'";
}

// The reference tool's size for this file (-1: not given or failed), and
// whether its decoder read our stream back to the file's bytes.
long reference_size(const char* tool, const char* options, const std::string& input, const std::string& scratch,
                    double* milliseconds) {
    const std::string output = scratch + "/reference.out";
    // An output left by an earlier run must go first, or a tool that exits with success but writes
    // nothing would be credited with the old file's size.
    std::remove(output.c_str());
    const std::string command =
        quoted(tool) + " " + options + " " + quoted(input) + " " + quoted(output) + " >/dev/null 2>&1";
    // The clock covers only the shell command, not the reading of its output, and the time is
    // stored even when the result is -1.
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    *milliseconds = milliseconds_since(start);
    std::vector<uint8_t> bytes;
    if (status != 0 || !read_file(output, bytes)) {
        return -1;
    }
    return static_cast<long>(bytes.size());
}

bool reference_decodes(const char* tool, const char* options, const std::vector<uint8_t>& stream,
                       const std::vector<uint8_t>& raw, const std::string& scratch) {
    const std::string packed = scratch + "/ours.packed", unpacked = scratch + "/ours.unpacked";
    // Removed for the same reason as the reference output: old unpacked bytes could otherwise pass
    // for a successful decode.
    std::remove(unpacked.c_str());
    if (!write_file(packed, stream.data(), stream.size())) {
        return false;
    }
    const std::string command = quoted(tool) + " -d " + options + " " + quoted(packed) + " " + quoted(unpacked) +
                                " >/dev/null 2>&1";
    std::vector<uint8_t> back;
    // The order matters: the command must finish with success before its output is read, and only
    // a byte-for-byte match counts.
    return std::system(command.c_str()) == 0 && read_file(unpacked, back) && back == raw;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: compress_bench FILE...\n");
        return 1;
    }
    const char* rounds_text = std::getenv("ROUNDS");
    // An unset, non-numeric, zero or negative ROUNDS falls back to 5.
    const int rounds = rounds_text != nullptr && std::atoi(rounds_text) > 0 ? std::atoi(rounds_text) : 5;
    const char* scratch_text = std::getenv("TMPDIR");
    const std::string scratch = scratch_text != nullptr ? scratch_text : "/tmp";

    format_totals totals[COMPRESS_FORMAT_COUNT];
    int failures = 0;
    std::string largest_path;
    size_t largest_size = 0;

    std::printf("| %-28s | %6s |", "stream", "raw");
    for (int format = 0; format < COMPRESS_FORMAT_COUNT; ++format) {
        std::printf(" %-17s |", compress_format_name(static_cast<compress_format>(format)));
    }
    std::printf("\n|------------------------------|-------:|");
    for (int format = 0; format < COMPRESS_FORMAT_COUNT; ++format) {
        std::printf("------------------:|");
    }
    std::printf("\n");

    for (int file = 1; file < argc; ++file) {
        std::vector<uint8_t> raw;
        if (!read_file(argv[file], raw)) {
            std::fprintf(stderr, "compress_bench: cannot read %s\n", argv[file]);
            return 1;
        }
        // The strict comparison keeps the first of several files of equal size.
        if (raw.size() > largest_size) {
            largest_size = raw.size();
            largest_path = argv[file];
        }
        std::string name = argv[file];
        const size_t slash = name.find_last_of('/');
        if (slash != std::string::npos) {
            name = name.substr(slash + 1);
        }
        std::printf("| %-28s | %6zu |", name.c_str(), raw.size());
        // Both buffers are sized from the raw length and reused by all formats of this file.
        std::vector<uint8_t> stream(compress_output_bound(raw.size()));
        std::vector<unsigned char> workspace(compress_workspace_bytes(raw.size()));
        for (int format = 0; format < COMPRESS_FORMAT_COUNT; ++format) {
            const compress_format which = static_cast<compress_format>(format);
            const compress_result result = compress_bytes(which, raw.data(), raw.size(), stream.data(), stream.size(),
                                                          workspace.data(), workspace.size());
            // A refusal counts as a failure and skips the totals entirely, so ours and the
            // reference still sum the same streams.
            if (result.status != compress_status::ok) {
                std::printf(" %-17s |", "refused");
                ++failures;
                continue;
            }
            // The buffer is as long as the bound; only the first result.size bytes are the stream,
            // and the decoders must not be given the rest.
            std::vector<uint8_t> ours(stream.begin(), stream.begin() + static_cast<long>(result.size));
            std::vector<uint8_t> decoded;
            // The cast relies on decode_format numbering the formats as compress_format does. The
            // segment size handed over is the compressor's own constant.
            bool good = decode_stream(static_cast<decode_format>(format), ours.data(), ours.size(),
                                      COMPRESS_SEGMENT_BYTES, decoded) &&
                        decoded == raw;
            const char* tool = std::getenv(REFERENCES[format].variable);
            long reference = -1;
            if (tool != nullptr && *tool != 0) {
                double unused = 0;
                // Only the size matters in this pass; the time is dropped because the timing table
                // measures again.
                reference = reference_size(tool, REFERENCES[format].options, argv[file], scratch, &unused);
                // The short circuit skips the reference decoder once our own check has failed,
                // since the stream is BAD already.
                good = good && reference_decodes(tool, REFERENCES[format].options, ours, raw, scratch);
            }
            format_totals& total = totals[format];
            total.raw += raw.size();
            total.ours += ours.size();
            if (reference >= 0) {
                total.reference += static_cast<size_t>(reference);
                // Compared as doubles so that the half percent is not rounded away: against a
                // reference of 1000 bytes, 1004 passes and 1006 counts as over.
                if (static_cast<double>(ours.size()) > static_cast<double>(reference) * 1.005) {
                    ++total.over_target;
                }
            } else {
                total.have_reference = false;
            }
            char cell[64];
            if (reference >= 0) {
                std::snprintf(cell, sizeof cell, "%zu / %ld%s", ours.size(), reference, good ? "" : " BAD");
            } else {
                std::snprintf(cell, sizeof cell, "%zu%s", ours.size(), good ? "" : " BAD");
            }
            std::printf(" %-17s |", cell);
            failures += good ? 0 : 1;
        }
        std::printf("\n");
    }
    // The raw total is the first format's sum, so it covers the files which that format
    // compressed.
    std::printf("| %-28s | %6zu |", "total", totals[0].raw);
    for (int format = 0; format < COMPRESS_FORMAT_COUNT; ++format) {
        char cell[64];
        if (totals[format].have_reference) {
            std::snprintf(cell, sizeof cell, "%zu / %zu", totals[format].ours, totals[format].reference);
        } else {
            std::snprintf(cell, sizeof cell, "%zu", totals[format].ours);
        }
        std::printf(" %-17s |", cell);
    }
    std::printf("\n\nours / reference: a cell is our size, then the reference tool's; BAD: a stream that the tests'\n"
                "decoder or the reference tool's decoder did not read back to the raw bytes.\n\n");
    for (int format = 0; format < COMPRESS_FORMAT_COUNT; ++format) {
        const format_totals& total = totals[format];
        // The second test also guards the division below. The sign shows the direction: 990 bytes
        // against 1000 prints -1.00%.
        if (total.have_reference && total.reference > 0) {
            std::printf("%-12s total %6zu vs %6zu (%+.2f%%), streams over the reference + 0.5%%: %d "
                        "(target: total no bigger, no stream over)\n",
                        compress_format_name(static_cast<compress_format>(format)), total.ours, total.reference,
                        100.0 * (static_cast<double>(total.ours) - static_cast<double>(total.reference)) /
                            static_cast<double>(total.reference),
                        total.over_target);
        }
    }

    // Time on the largest stream.
    std::vector<uint8_t> raw;
    // The bytes of the first pass are gone by now, so the file is read again. Reading and
    // allocating both happen before any clock starts.
    read_file(largest_path, raw);
    std::vector<uint8_t> stream(compress_output_bound(raw.size()));
    std::vector<unsigned char> workspace(compress_workspace_bytes(raw.size()));
    // For a path without a slash, find_last_of gives npos, and npos + 1 wraps to 0, so the whole
    // name is printed.
    std::printf("\n| time to compress %-26s |  ours ms | reference ms |\n", largest_path.substr(largest_path.find_last_of('/') + 1).c_str());
    std::printf("|--------------------------------------------|---------:|-------------:|\n");
    for (int format = 0; format < COMPRESS_FORMAT_COUNT; ++format) {
        std::vector<double> ours_times, reference_times;
        const char* tool = std::getenv(REFERENCES[format].variable);
        // Our call and the tool's run alternate within a round, so a change in machine load during
        // the test touches both. The streams were checked in the first pass, so here only the
        // times are kept.
        for (int round = 0; round < rounds; ++round) {
            const auto start = std::chrono::steady_clock::now();
            compress_bytes(static_cast<compress_format>(format), raw.data(), raw.size(), stream.data(), stream.size(),
                           workspace.data(), workspace.size());
            ours_times.push_back(milliseconds_since(start));
            if (tool != nullptr && *tool != 0) {
                double milliseconds = 0;
                reference_size(tool, REFERENCES[format].options, largest_path, scratch, &milliseconds);
                reference_times.push_back(milliseconds);
            }
        }
        // The dash stays when no tool is configured for the format.
        char reference_cell[32] = "-";
        if (!reference_times.empty()) {
            std::snprintf(reference_cell, sizeof reference_cell, "%.1f", median(reference_times));
        }
        std::printf("| %-42s | %8.1f | %12s |\n", compress_format_name(static_cast<compress_format>(format)),
                    median(ours_times), reference_cell);
    }
    std::printf("(medians of %d rounds; a reference time includes its process start)\n", rounds);
    return failures == 0 ? 0 : 1;
}
