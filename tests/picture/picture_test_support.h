// Reading a fixture file through the picture reader as tilvex-pack does:
// open, every band, close, with what came back kept for the test.
#pragma once

#include "picture/picture_files.h"
#include "picture/picture_reader.h"
#include "support/tool_run.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

struct reader_free {
    void operator()(picture_reader* reader) const { std::free(reader); }
};
using reader_ptr = std::unique_ptr<picture_reader, reader_free>;

// One reader for a whole test program, as a program allocates it once.
picture_reader* shared_reader();

struct read_result {
    picture_status status = picture_ok; // of open, or of the first band that failed
    int failed_band = -1;               // -1: open failed or nothing failed
    std::string detail;
    picture_facts facts{};
    std::vector<uint16_t> colors;      // every pixel of the bands that came back
    std::vector<uint8_t> indices;      // likewise, for indexed pictures (from the packed ones where given)
    bool indices_given = false;
    bool packed_given = false;         // give_packed_indices said yes: every band came packed
    std::vector<uint32_t> truecolour;  // where asked: every pixel in 8-bit colour
};

// `ask_packed`: asks give_packed_indices after opening.
// `ask_truecolour`: asks give_truecolour after opening.
read_result read_picture_file(const std::string& path, bool ask_packed = false, bool ask_truecolour = false);

// Writes `file` into a scratch directory and reads it back.
read_result read_picture_bytes(const bytes& file, const std::string& name = "picture", bool ask_packed = false,
                               bool ask_truecolour = false);
