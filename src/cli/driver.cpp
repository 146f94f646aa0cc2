// The run sequence. The header and the output names are checked before the
// first output is prepared. Outputs are written beside their final files and
// put in place only when the whole run has succeeded, so a failure found in
// the pixels (a damaged PNG, a read that fails) still leaves every earlier
// file as it was: the run removes what it made and ends with -1.
#include "cli/driver.h"

#include "cli/argument_hints.h"
#include "cli/detail_line.h"
#include "cli/image_input.h"
#include "cli/messages.h"
#include "cli/output_name.h"
#include "cli/pass_hints.h"
#include "cli/run_memory.h"
#include "cli/tile_passes.h"
#include "encode/output_buffers.h"
#include "encode/palette.h"
#include "platform/console.h"
#include "platform/file_identity.h"
#include "platform/key_wait.h"
#include "platform/open_reason.h"
#include "platform/output_file.h"

#include <cstring>
#include <initializer_list>

namespace {

constexpr int RUN_FAILED = -1;

enum output_kind { output_graphics, output_palette, output_map, OUTPUT_KINDS };

const char* const OUTPUT_SUFFIXES[OUTPUT_KINDS] = {"gfx", "pal", "map"};

const int32_t OUTPUT_BUFFER_BYTES[OUTPUT_KINDS] = {GRAPHICS_BUFFER_BYTES, PALETTE_BUFFER_BYTES, MAP_BUFFER_BYTES};

struct run_files {
    tilvex_memory* memory;
    image_input input;
    char names[OUTPUT_KINDS][OUTPUT_NAME_SIZE];
    write_stream outputs[OUTPUT_KINDS];
    bool output_open[OUTPUT_KINDS]; // prepared, and neither put in place nor given up
    int64_t high_index_pixels;      // -4col: pixels whose index loses its high bits
    tile_map_facts map_facts;       // -map: what the pass found
};

unsigned char* output_buffer(tilvex_memory* memory, output_kind kind)
{
    unsigned char* const buffers[OUTPUT_KINDS] = {memory->graphics, memory->palette, memory->map};
    return buffers[kind];
}

bool mode_creates(output_mode mode, output_kind kind)
{
    switch (kind) {
    case output_graphics:
        return true;
    case output_palette:
        return mode != mode_mono;
    default:
        return mode == mode_color_map;
    }
}

void close_input(run_files* run)
{
    close_image(&run->input);
}

// Gives up every output of the run: its temporary files go, the earlier
// files of those names stay.
void discard_outputs(run_files* run)
{
    for (int kind = 0; kind < OUTPUT_KINDS; ++kind) {
        if (run->output_open[kind]) {
            output_discard(&run->outputs[kind]);
            run->output_open[kind] = false;
        }
    }
}

void close_open_files(run_files* run)
{
    close_input(run);
    discard_outputs(run);
}

// The one way a run fails: the line, with the input closed and every output
// given up.
int fail_run(run_files* run, const char* line)
{
    close_open_files(run);
    console_line(line);
    return RUN_FAILED;
}

int fail_run_with_name(run_files* run, const char* format, const char* name)
{
    close_open_files(run);
    console_printf(format, name);
    return RUN_FAILED;
}

// An output that could not be created or written: its line, and the
// system's reason on standard error.
int fail_output(run_files* run, const char* format, output_kind kind)
{
    int error = run->outputs[kind].error;
    fail_run_with_name(run, format, run->names[kind]);
    detail_line("'%s': %s", run->names[kind], output_error_text(error));
    return RUN_FAILED;
}

// The input could not be read to its end: nothing of the run is kept.
int fail_read(run_files* run)
{
    const char* path = run->input.path;
    int error = window_read_error(&run->input.file);
    fail_run_with_name(run, CANT_READ_FORMAT, path);
    if (error != 0) {
        detail_line("'%s': %s", path, std::strerror(error));
    } else {
        detail_line("'%s': the file became shorter during the run; convert it again once it is complete", path);
    }
    return RUN_FAILED;
}

// A refused input: its line, then what to do on standard error.
int fail_refused(run_files* run)
{
    image_refusal* refusal = &run->memory->refusal;
    note_image_refusal(&run->input, refusal);
    fail_run(run, refusal->line);
    print_image_refusal_detail(refusal);
    return RUN_FAILED;
}

int fail_check(run_files* run, image_check check)
{
    if (check == image_refused) {
        return fail_refused(run);
    }
    return fail_read(run);
}

void print_usage()
{
    for (const char* line : USAGE_LINES) {
        console_line(line);
    }
    console_line("");
    console_flush();
}

int show_usage()
{
    print_usage();
    wait_for_key();
    return 0;
}

// The answers to --help, -h and --version as the only request: a file of
// that name is a picture like any other, so it is still converted.
enum info_request { request_none, request_help, request_version };

info_request requested_info(int argc, char** argv)
{
    if (argc < 2 || path_exists(argv[1])) {
        return request_none;
    }
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        return request_help;
    }
    return std::strcmp(argv[1], "--version") == 0 ? request_version : request_none;
}

bool derive_output_names(run_files* run, const char* input_path)
{
    for (int kind = 0; kind < OUTPUT_KINDS; ++kind) {
        if (!build_output_name(input_path, OUTPUT_SUFFIXES[kind], run->names[kind])) {
            return false;
        }
    }
    return true;
}

// An output of this mode that is the input file itself, or OUTPUT_KINDS.
int output_naming_input(run_files* run, const char* input_path, output_mode mode)
{
    for (int kind = 0; kind < OUTPUT_KINDS; ++kind) {
        if (mode_creates(mode, static_cast<output_kind>(kind)) && same_existing_file(input_path, run->names[kind])) {
            return kind;
        }
    }
    return OUTPUT_KINDS;
}

// Creates the outputs of the mode in order; the failing kind, or OUTPUT_KINDS.
int create_outputs(run_files* run, output_mode mode)
{
    for (int kind = 0; kind < OUTPUT_KINDS; ++kind) {
        if (!mode_creates(mode, static_cast<output_kind>(kind))) {
            continue;
        }
        if (!output_create(&run->outputs[kind], run->names[kind],
                           output_buffer(run->memory, static_cast<output_kind>(kind)), OUTPUT_BUFFER_BYTES[kind])) {
            return kind;
        }
        run->output_open[kind] = true;
    }
    return OUTPUT_KINDS;
}

// Writes out and closes an output after its pass; false when it lost bytes.
bool finish_output(run_files* run, output_kind kind)
{
    return !run->output_open[kind] || output_finish(&run->outputs[kind]);
}

// The passes' results besides a count of removed tiles.
constexpr int32_t PASSES_UNREADABLE = -2;

int32_t run_passes(run_files* run, output_mode mode, output_kind* unwritten)
{
    write_stream* graphics = &run->outputs[output_graphics];
    band_source bands = start_image_bands(&run->input);
    if (mode == mode_mono) {
        console_line(MONO_PROGRESS_LINE);
        return write_mono_tiles(&bands, graphics, &run->high_index_pixels) ? 0 : PASSES_UNREADABLE;
    }
    console_line(PALETTE_PROGRESS_LINE);
    if (read_image_palette(&run->input) != image_ok) {
        return PASSES_UNREADABLE;
    }
    unsigned char words[PALETTE_FILE_BYTES];
    convert_palette(&run->input.colors, words);
    stream_write(&run->outputs[output_palette], words, PALETTE_FILE_BYTES);
    if (!finish_output(run, output_palette)) {
        *unwritten = output_palette;
        return 0;
    }
    console_line(COLOR_PROGRESS_LINE);
    if (mode == mode_color_map) {
        int32_t removed =
            build_tile_map(&bands, &run->memory->map_pass, graphics, &run->outputs[output_map], &run->map_facts);
        return removed == TILE_MAP_UNREADABLE ? PASSES_UNREADABLE : removed;
    }
    return write_color_tiles(&bands, graphics) ? 0 : PASSES_UNREADABLE;
}

// Puts every output in place, in the order of creation; the first that could
// not be, or OUTPUT_KINDS.
int commit_outputs(run_files* run, held_signals* held)
{
    write_stream* streams[OUTPUT_KINDS];
    output_kind kinds[OUTPUT_KINDS];
    int count = 0;
    for (int kind = 0; kind < OUTPUT_KINDS; ++kind) {
        if (run->output_open[kind]) {
            streams[count] = &run->outputs[kind];
            kinds[count] = static_cast<output_kind>(kind);
            ++count;
            run->output_open[kind] = false;
        }
    }
    int failed = output_commit(streams, count, held);
    return failed == count ? OUTPUT_KINDS : kinds[failed];
}

int convert(run_files* run, const char* input_path, output_mode mode)
{
    console_printf(SIZE_LINES_FORMAT, static_cast<unsigned>(run->input.width),
                   static_cast<unsigned>(run->input.height));
    output_kind unwritten = OUTPUT_KINDS;
    int32_t removed_count = run_passes(run, mode, &unwritten);
    if (unwritten != OUTPUT_KINDS) {
        return fail_output(run, CANT_WRITE_FORMAT, unwritten);
    }
    if (removed_count == PASSES_UNREADABLE) {
        return fail_check(run, image_band_failure(&run->input));
    }
    if (removed_count == TILE_MAP_STORE_FULL) {
        fail_run_with_name(run, TOO_MANY_TILES_FORMAT, input_path);
        explain_store_full(input_path, &run->map_facts);
        return RUN_FAILED;
    }
    close_input(run);
    for (output_kind kind : {output_graphics, output_map}) {
        if (!finish_output(run, kind)) {
            return fail_output(run, CANT_WRITE_FORMAT, kind);
        }
    }
    // A reader gone from standard output ends the run here (SIGPIPE), while
    // every earlier file is still in place; from the commit on, signals wait
    // until the run has said how it ended.
    console_flush();
    held_signals held;
    int misplaced = commit_outputs(run, &held);
    if (misplaced != OUTPUT_KINDS) {
        // output_commit has put every earlier file back.
        console_printf(CANT_WRITE_FORMAT, run->names[misplaced]);
        detail_line("'%s': %s", run->names[misplaced], output_error_text(run->outputs[misplaced].error));
        console_flush();
        release_cleanup_signals(&held);
        return RUN_FAILED;
    }
    if (mode == mode_color_map) {
        console_printf(MAP_SUMMARY_FORMAT, removed_count, removed_count * 32);
    }
    console_line(DONE_LINE);
    for (int kind = 0; kind < OUTPUT_KINDS; ++kind) {
        char warning[OUTPUT_PATH_BYTES + 200];
        if (output_left_copy_warning(&run->outputs[kind], warning, static_cast<int32_t>(sizeof warning))) {
            detail_line("'%s' is in place, but %s", run->names[kind], warning);
        }
    }
    if (mode == mode_color_map) {
        explain_map_indices(input_path, &run->map_facts);
    } else if (mode == mode_mono) {
        explain_high_indices(input_path, run->high_index_pixels);
    }
    console_flush();
    release_cleanup_signals(&held);
    return 0;
}

} // namespace

output_mode select_output_mode(int argc, char** argv)
{
    if (argc < 3) {
        return mode_color;
    }
    if (std::strcmp(argv[2], "-4col") == 0) {
        return mode_mono;
    }
    if (std::strcmp(argv[2], "-map") == 0) {
        return mode_color_map;
    }
    return mode_color;
}

int run_tilvex(int argc, char** argv)
{
    // Every buffer of the run, some MiB: held here once, for the process.
    static tilvex_memory memory;
    run_files state{};
    run_files* run = &state;
    run->memory = &memory;
    info_request request = requested_info(argc, argv);
    if (request == request_version) {
        console_line(VERSION_LINE);
        console_line(LICENCE_LINE);
        console_flush();
        return 0;
    }
    console_line(BANNER_LINE);
    console_line("");
    if (request == request_help) {
        print_usage(); // asked for: no key wait, as after any other answer
        return 0;
    }
    if (argc <= 1) {
        return show_usage();
    }
    const char* input_path = argv[1];
    if (!open_image(&run->input, input_path, &memory.input)) {
        console_printf(CANT_OPEN_FORMAT, input_path);
        explain_open_failure(input_path);
        return RUN_FAILED;
    }
    if (!derive_output_names(run, input_path)) {
        return fail_run_with_name(run, PATH_TOO_LONG_FORMAT, input_path);
    }
    image_check check = read_image_header(&run->input);
    if (check != image_ok) {
        return fail_check(run, check);
    }
    output_mode mode = select_output_mode(argc, argv);
    int overwritten = output_naming_input(run, input_path, mode);
    if (overwritten != OUTPUT_KINDS) {
        return fail_run_with_name(run, OVERWRITES_INPUT_FORMAT, run->names[overwritten]);
    }
    int not_created = create_outputs(run, mode);
    if (not_created != OUTPUT_KINDS) {
        return fail_output(run, CANT_CREATE_FORMAT, static_cast<output_kind>(not_created));
    }
    explain_arguments(argc, argv);
    return convert(run, input_path, mode);
}
