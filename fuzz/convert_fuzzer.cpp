// libFuzzer entry: the fuzzer's bytes become the input bitmap, and a whole
// conversion runs on it in each of the three modes, in this process, through
// the same driver the tool's main calls. After each run the harness checks
// what a user could see: the exit status, the console text, the input's
// bytes and every file left in the scratch directory. Any broken promise
// aborts with a line saying which, and libFuzzer keeps the input.
#include "cli/detail_line.h"
#include "cli/driver.h"
#include "expected_output.h"
#include "fuzz_scratch.h"
#include "png_model.h"
#include "support/console_text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

enum run_mode { run_color, run_map, run_mono };
const char* const MODE_OPTIONS[3] = {nullptr, "-map", "-4col"};
const char* const MODE_NAMES[3] = {"colour", "-map", "-4col"};

const std::string& BANNER = BANNER_TEXT;

run_mode current_mode = run_color;
std::string current_errors; // what the run wrote to standard error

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
    return ::size_lines(header.width, header.height);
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
        expected += COLOR_LINES + map_summary_line(removed);
        break;
    }
    }
    if (current_mode != run_mono) {
        check(file_or_empty(scratch.output_paths[1]) == expected_palette(data, header),
              "the palette file holds the 16 converted entries");
    }
    expected += DONE_TEXT;
    check(console == expected, "a completed run prints exactly its lines", console);
}

// The options are valid, so only a refusal explains itself, in one line
// that names the input.
std::string read_details(std::FILE* details)
{
    std::string text;
    std::rewind(details);
    for (int c = std::fgetc(details); c != EOF; c = std::fgetc(details)) {
        text += static_cast<char>(c);
    }
    return text;
}

void check_details(const std::string& text, const std::string& input_path, int status, const std::string& console)
{
    if (status == 0 && !text.empty()) {
        // A completed run explains only what its pass found in the picture.
        const char* found = current_mode == run_mono  ? "pixels use colour indices above 3;"
                            : current_mode == run_map ? "the map uses tile index 1024,"
                                                      : nullptr;
        check(found != nullptr && text.find(found) != std::string::npos,
              "a completed run explains only what its pass found", console + text);
    }
    if (text.empty()) {
        return;
    }
    std::string start = "tilvex: '" + input_path + "': ";
    check(text.compare(0, start.size(), start) == 0, "a detail line names the input", console + text);
    check(text.find('\n') == text.size() - 1, "a refusal has one detail line at most", console + text);
}

void check_failure(const header_view& header, const fuzz_scratch& scratch,
                   const std::string& console)
{
    check(console.find("done...") == std::string::npos, "a failed run never says done", console);
    check(console.compare(0, BANNER.size(), BANNER) == 0, "every run starts with the banner", console);
    std::string rest = console.substr(BANNER.size());
    // The lines a refused header may give: nothing is on disk after any of them.
    for (const char* line : HEADER_REFUSALS) {
        if (rest == std::string(line) + "\n") {
            for (const std::string& output : scratch.output_paths) {
                check(!path_exists(output), "a refused header leaves no output file", console);
            }
            return;
        }
    }
    // The one failure after the passes start in a scratch directory: the map
    // outgrew the store. No output of the run is left.
    check(current_mode == run_map, "the only late failure is the map limit", console);
    std::string expected = size_lines(header) + COLOR_LINES + too_many_tiles_line(scratch.input_path) + "\n";
    check(rest == expected, "a failure prints one documented line", console);
    check(header_is_acceptable(header), "the map limit is reached only by an accepted header", console);
    for (const std::string& output : scratch.output_paths) {
        check(!path_exists(output), "a failed run leaves no output file", console);
    }
}

bool is_png(const uint8_t* data, size_t size)
{
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    return size >= 8 && std::memcmp(data, signature, 8) == 0;
}

// A refusal line of the PNG reader: one line, in the style of the others.
bool is_png_refusal_line(const std::string& rest)
{
    const bool starts = rest.compare(0, 4, "PNG ") == 0 || rest.compare(0, 15, "Interlaced PNG ") == 0;
    const bool one_line = rest.find('\n') == rest.size() - 1;
    return starts && one_line && rest.size() > 3 && rest.compare(rest.size() - 3, 3, " !\n") == 0;
}

// The console text after the banner without the size lines and the mode's
// progress lines: a fault found in a PNG's pixels or last chunks is reported
// once the tile pass has begun, after those lines.
std::string after_progress_lines(const std::string& rest)
{
    if (rest.compare(0, 7, "Xsize: ") != 0) {
        return rest;
    }
    size_t end_of_sizes = rest.find("\n\n");
    if (end_of_sizes == std::string::npos) {
        return rest;
    }
    std::string after = rest.substr(end_of_sizes + 2);
    const std::string& lines = current_mode == run_mono ? MONO_LINES : COLOR_LINES;
    if (after.compare(0, lines.size(), lines) == 0) {
        return after.substr(lines.size());
    }
    return after;
}

// A PNG input: the model decides what tilvex must do, and a picture it
// decodes must convert exactly as the same picture saved as a BMP.
void check_png_run(const uint8_t* data, size_t size, const fuzz_scratch& scratch, int status, const std::string& console)
{
    const png_model model = model_png(data, size);
    if (model.outcome == png_model::converts) {
        const byte_vector bmp = bmp_of_model(model);
        const header_view header = view_header(bmp.data(), bmp.size());
        if (status == 0) {
            check_success(bmp.data(), header, scratch, console);
        } else {
            check_failure(header, scratch, console);
        }
        return;
    }
    check(console.compare(0, BANNER.size(), BANNER) == 0, "every run starts with the banner", console);
    const std::string whole_rest = console.substr(BANNER.size());
    const std::string rest = status == 0 ? whole_rest : after_progress_lines(whole_rest);
    if (status == 0) {
        check(model.outcome == png_model::unsure, "a PNG the model refuses was converted", console);
        check(rest.size() >= 8 && rest.compare(rest.size() - 8, 8, "done...\n") == 0, "a completed run says done",
              console);
        return;
    }
    if (model.outcome == png_model::refuses_exactly) {
        check(rest == model.line + "\n", "a refused PNG gets the line that names its fault", console);
    } else if (model.outcome == png_model::refuses) {
        check(is_png_refusal_line(rest), "a damaged PNG is refused with one PNG line", console);
    } else if (!is_png_refusal_line(rest)) {
        // Undecided by the model: a refusal, or the map's limit once converting.
        check(current_mode == run_map && rest.find("Too many unique tiles for a map") != std::string::npos,
              "a failure prints one documented line", console);
        return;
    }
    for (const std::string& output : scratch.output_paths) {
        check(!path_exists(output), "a refused PNG leaves no output file", console);
    }
    const std::string prefix = "tilvex: '" + scratch.input_path + "': ";
    check(current_errors.compare(0, prefix.size(), prefix) == 0 &&
              current_errors.find('\n') == current_errors.size() - 1,
          "a refused PNG gets one detail line on standard error", console + current_errors);
}

void check_scratch_listing()
{
    for (const std::string& name : scratch_listing()) {
        bool known = name == "in.bmp" || name == "console.txt" || name == "in.gfx" ||
                     name == "in.pal" || name == "in.map";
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
        std::FILE* details = std::tmpfile();
        check(details != nullptr, "a file for the detail lines can be made");
        send_detail_lines_to(details);
        int status = run_tilvex(argc, argv);
        send_detail_lines_to(nullptr);
        std::string console = read_console();
        current_errors = read_details(details);
        std::fclose(details);
        check_details(current_errors, scratch.input_path, status, console);

        check(status == 0 || status == -1, "the exit status is 0 or -1", console);
        byte_vector input_after;
        check(read_whole_file(scratch.input_path, &input_after), "the input still exists");
        check(input_after.size() == size && (size == 0 || std::memcmp(input_after.data(), data, size) == 0),
              "the input is unchanged", console);
        check_scratch_listing();
        if (is_png(data, size)) {
            check_png_run(data, size, scratch, status, console);
        } else if (status == 0) {
            check_success(data, header, scratch, console);
        } else {
            check_failure(header, scratch, console);
        }
    }
    return 0;
}
