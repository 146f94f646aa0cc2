// libFuzzer entry: the fuzzer's bytes become the input bitmap, and a whole
// conversion runs on it in each of the three modes, in this process, through
// the same driver the tool's main calls. After each run the harness checks
// what a user could see: the exit status, the console text, the input's
// bytes and every file left in the scratch directory. Any broken promise
// aborts with a line saying which, and libFuzzer keeps the input.
#include "cli/driver.h"
#include "expected_output.h"
#include "fuzz_scratch.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

enum run_mode { run_color, run_map, run_mono };
const char* const MODE_OPTIONS[3] = {nullptr, "-map", "-4col"};
const char* const MODE_NAMES[3] = {"colour", "-map", "-4col"};

const std::string BANNER = "tilvex v0.4 - 16-colour BMP to WonderSwan tiles\n\n";
const std::string COLOR_LINES = "Converting bmp palette...\nCreating tiles from BMP data... Wonderswan Color Mode !\n";
const std::string MONO_LINES = "Creating tiles from BMP data... Wonderswan Mono mode !\n";

// The lines a refused header may give: nothing is on disk after any of them.
const char* const HEADER_LINES[] = {
    "BMP file is too short to hold its header !\n",
    "BMP must be in 16 colors !\n",
    "BMP X and Y size must be a multiple of 8 !\n",
    "BMP must not be compressed !\n",
    "BMP rows must be stored bottom-up, not top-down !\n",
    "BMP X and Y size must be between 0 and 65535 !\n",
    "BMP information header must be at least 40 bytes !\n",
    "BMP pixel data is truncated !\n",
    "BMP file must be smaller than 2 GiB !\n",
};

run_mode current_mode = run_color;

void check(bool holds, const char* promise, const std::string& console = std::string())
{
    if (holds) {
        return;
    }
    std::fprintf(stderr, "tilvex fuzz: %s mode broke a promise: %s\n", MODE_NAMES[current_mode], promise);
    if (!console.empty()) {
        std::fprintf(stderr, "console text:\n%s\n", console.c_str());
    }
    std::abort();
}

uint16_t u16_at(const byte_vector& data, size_t offset)
{
    return static_cast<uint16_t>(data[offset] | data[offset + 1] << 8);
}

std::string size_lines(const header_view& header)
{
    return "Xsize: " + std::to_string(header.width) + "\nYsize: " + std::to_string(header.height) + "\n\n";
}

byte_vector file_or_empty(const std::string& path)
{
    byte_vector content;
    check(read_whole_file(path, &content), "an output the run reported could not be read back");
    return content;
}

// Map mode's files: every entry must show the input's own tile, new tiles are
// stored in the order they first appear, and nothing is stored twice as a
// new entry. Returns the number of repeats, which the summary line gives.
int32_t check_map_files(const uint8_t* data, const header_view& header, const byte_vector& graphics,
                        const byte_vector& map)
{
    uint32_t columns = header.width / 8;
    uint32_t positions = columns * (header.height / 8);
    check(map.size() == 2u * positions, "the map file holds 2 bytes per tile position");
    check(graphics.size() % 32 == 0, "the map-mode graphics file holds whole 32-byte tiles");
    uint32_t unique = static_cast<uint32_t>(graphics.size() / 32);
    check(unique <= 1025, "no more unique tiles than the store holds");
    uint32_t next_new = 0;
    for (uint32_t p = 0; p < positions; ++p) {
        uint16_t entry = u16_at(map, 2 * p);
        uint32_t index = entry & 0x3FFFu;
        check(index < unique, "a map entry names a stored tile");
        if (index == next_new) {
            check((entry & 0xC000u) == 0, "a tile's first appearance is stored unmirrored");
            ++next_new;
        } else {
            check(index < next_new, "tiles are stored in the order of their first appearance");
        }
        uint8_t shown[32];
        uint8_t actual[32];
        apply_map_flips(&graphics[32 * index], entry, shown);
        expected_color_tile(data, header, p % columns, p / columns, actual);
        check(std::memcmp(shown, actual, 32) == 0, "every map entry shows the input's tile at its position");
    }
    check(next_new == unique, "every stored tile is named by the map");
    return static_cast<int32_t>(positions - unique);
}

void check_success(const uint8_t* data, const header_view& header, const fuzz_scratch& scratch,
                   const std::string& console)
{
    check(header_is_acceptable(header), "a header the README refuses was converted", console);
    bool has_palette = path_exists(scratch.output_paths[1]);
    bool has_map = path_exists(scratch.output_paths[2]);
    std::string expected = BANNER + size_lines(header);
    switch (current_mode) {
    case run_color:
        check(has_palette && !has_map, "colour mode leaves graphics and palette, no map");
        check(file_or_empty(scratch.output_paths[0]) == expected_color_graphics(data, header),
              "colour graphics: every tile, width x height / 2 bytes");
        expected += COLOR_LINES;
        break;
    case run_mono:
        check(!has_palette && !has_map, "mono mode leaves only the graphics file");
        check(file_or_empty(scratch.output_paths[0]) == expected_mono_graphics(data, header),
              "mono graphics: every tile, width x height / 4 bytes");
        expected += MONO_LINES;
        break;
    case run_map: {
        check(has_palette && has_map, "map mode leaves graphics, palette and map");
        int32_t removed = check_map_files(data, header, file_or_empty(scratch.output_paths[0]),
                                          file_or_empty(scratch.output_paths[2]));
        expected += COLOR_LINES + "Map created: " + std::to_string(removed) + " tiles (" +
                    std::to_string(removed * 32) + " bytes) removed\n";
        break;
    }
    }
    if (current_mode != run_mono) {
        check(file_or_empty(scratch.output_paths[1]) == expected_palette(data, header),
              "the palette file holds the 16 converted entries");
    }
    expected += "done...\n";
    check(console == expected, "a completed run prints exactly its lines", console);
}

void check_failure(const header_view& header, const fuzz_scratch& scratch,
                   const std::string& console)
{
    check(console.find("done...") == std::string::npos, "a failed run never says done", console);
    check(console.compare(0, BANNER.size(), BANNER) == 0, "every run starts with the banner", console);
    std::string rest = console.substr(BANNER.size());
    for (const char* line : HEADER_LINES) {
        if (rest == line) {
            for (const std::string& output : scratch.output_paths) {
                check(!path_exists(output), "a refused header leaves no output file", console);
            }
            return;
        }
    }
    // The one failure after the passes start in a scratch directory: the map
    // outgrew the store. No output of the run is left.
    check(current_mode == run_map, "the only late failure is the map limit", console);
    std::string expected = size_lines(header) + COLOR_LINES + "Too many unique tiles for a map (1024 at most) in '" +
                           scratch.input_path + "'\n";
    check(rest == expected, "a failure prints one documented line", console);
    check(header_is_acceptable(header), "the map limit is reached only by an accepted header", console);
    for (const std::string& output : scratch.output_paths) {
        check(!path_exists(output), "a failed run leaves no output file", console);
    }
}

void check_scratch_listing()
{
    for (const std::string& name : scratch_listing()) {
        bool known = name == "in.bmp" || name == "console.txt" || name == "in.gfx" || name == "in.pal" ||
                     name == "in.map";
        check(known, "a run creates no file but its outputs");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    open_fuzz_scratch();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzz_scratch& scratch = open_fuzz_scratch();
    write_whole_file(scratch.input_path, data, size);
    header_view header = view_header(data, size);
    for (run_mode mode : {run_color, run_map, run_mono}) {
        current_mode = mode;
        for (const std::string& output : scratch.output_paths) {
            remove_path(output);
        }
        std::string program = "tilvex";
        std::string input = scratch.input_path;
        std::string option = MODE_OPTIONS[mode] != nullptr ? MODE_OPTIONS[mode] : "";
        char* argv[] = {&program[0], &input[0], &option[0], nullptr};
        int argc = MODE_OPTIONS[mode] != nullptr ? 3 : 2;

        reset_console();
        int status = run_tilvex(argc, argv);
        std::string console = read_console();

        check(status == 0 || status == -1, "the exit status is 0 or -1", console);
        byte_vector input_after;
        check(read_whole_file(scratch.input_path, &input_after), "the input still exists");
        check(input_after.size() == size && (size == 0 || std::memcmp(input_after.data(), data, size) == 0),
              "the input is unchanged", console);
        check_scratch_listing();
        if (status == 0) {
            check_success(data, header, scratch, console);
        } else {
            check_failure(header, scratch, console);
        }
    }
    return 0;
}
