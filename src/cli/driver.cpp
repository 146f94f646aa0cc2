// The run sequence. Every check of the input and of the output names happens
// before the first output file is created; a failure closes what is open in
// the order of opening and ends the run with -1.
#include "cli/driver.h"

#include "cli/argument_hints.h"
#include "cli/detail_line.h"
#include "cli/image_input.h"
#include "cli/messages.h"
#include "cli/output_name.h"
#include "cli/refusal_hints.h"
#include "cli/tile_passes.h"
#include "encode/palette.h"
#include "platform/byte_stream.h"
#include "platform/console.h"
#include "platform/file_identity.h"
#include "platform/key_wait.h"

#include <cstring>
#include <initializer_list>

namespace {

constexpr int RUN_FAILED = -1;

enum output_kind { output_graphics, output_palette, output_map, OUTPUT_KINDS };

const char* const OUTPUT_SUFFIXES[OUTPUT_KINDS] = {"gfx", "pal", "map"};
const write_buffer_kind OUTPUT_BUFFERS[OUTPUT_KINDS] = {buffer_graphics, buffer_palette, buffer_map};

// The map pass's unique tiles.
tile_store map_tiles;

struct run_files {
    image_input input;
    char names[OUTPUT_KINDS][OUTPUT_NAME_SIZE];
    byte_stream outputs[OUTPUT_KINDS];
    bool output_open[OUTPUT_KINDS];
};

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

// Closes an output; false when any of its bytes did not reach the file.
bool close_output(run_files* run, output_kind kind)
{
    if (!run->output_open[kind]) {
        return true;
    }
    run->output_open[kind] = false;
    return stream_close(&run->outputs[kind]);
}

void close_open_files(run_files* run)
{
    close_input(run);
    for (int kind = 0; kind < OUTPUT_KINDS; ++kind) {
        close_output(run, static_cast<output_kind>(kind));
    }
}

// The one way a run fails: the line, then every open file closed in order.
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

// A refused input: its format's line, then what to do on standard error.
int fail_refused(run_files* run)
{
    if (run->input.format == image_bmp) {
        refusal_hint hint{};
        note_refusal(&run->input.file, run->input.bmp_result, &hint);
        fail_run(run, bmp_status_message(run->input.bmp_result));
        print_refusal_hint(run->input.path, &hint);
        return RUN_FAILED;
    }
    char line[256];
    png_refusal_line(&run->input.png, line, sizeof line);
    png_reader reader = run->input.png;
    fail_run(run, line);
    png_refusal_detail(&reader, run->input.path);
    return RUN_FAILED;
}

int fail_check(run_files* run, image_check check)
{
    if (check == image_refused) {
        return fail_refused(run);
    }
    return fail_run_with_name(run, CANT_READ_FORMAT, run->input.path);
}

// A failure once the outputs exist: they are incomplete, and go.
int fail_after_creating(run_files* run, output_mode mode, image_check check)
{
    close_open_files(run);
    for (int kind = 0; kind < OUTPUT_KINDS; ++kind) {
        if (mode_creates(mode, static_cast<output_kind>(kind))) {
            remove_file(run->names[kind]);
        }
    }
    return fail_check(run, check == image_refused ? image_refused : image_unreadable);
}

int show_usage()
{
    for (const char* line : USAGE_LINES) {
        console_line(line);
    }
    console_line("");
    console_flush();
    wait_for_key();
    return 0;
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
        if (!stream_create(&run->outputs[kind], run->names[kind], OUTPUT_BUFFERS[kind])) {
            return kind;
        }
        run->output_open[kind] = true;
    }
    return OUTPUT_KINDS;
}

// Closes an output after its pass; a file that lost bytes is removed.
bool finish_output(run_files* run, output_kind kind)
{
    if (close_output(run, kind)) {
        return true;
    }
    remove_file(run->names[kind]);
    return false;
}

// The passes' results besides a count of removed tiles.
constexpr int32_t PASSES_UNREADABLE = -2;

int32_t run_passes(run_files* run, output_mode mode, output_kind* unwritten)
{
    byte_stream* graphics = &run->outputs[output_graphics];
    band_source bands = start_image_bands(&run->input);
    if (mode == mode_mono) {
        console_line(MONO_PROGRESS_LINE);
        return write_mono_tiles(&bands, graphics) ? 0 : PASSES_UNREADABLE;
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
        int32_t removed = build_tile_map(&bands, &map_tiles, graphics, &run->outputs[output_map]);
        return removed == TILE_MAP_UNREADABLE ? PASSES_UNREADABLE : removed;
    }
    return write_color_tiles(&bands, graphics) ? 0 : PASSES_UNREADABLE;
}

// Closes the input and the tile outputs; the first output that lost bytes,
// or OUTPUT_KINDS.
int finish_tile_outputs(run_files* run)
{
    close_input(run);
    int unwritten = OUTPUT_KINDS;
    for (output_kind kind : {output_graphics, output_map}) {
        if (!finish_output(run, kind) && unwritten == OUTPUT_KINDS) {
            unwritten = kind;
        }
    }
    return unwritten;
}

int convert(run_files* run, const char* input_path, output_mode mode)
{
    console_printf(SIZE_LINES_FORMAT, static_cast<unsigned>(run->input.width), static_cast<unsigned>(run->input.height));
    output_kind unwritten = OUTPUT_KINDS;
    int32_t removed_count = run_passes(run, mode, &unwritten);
    if (unwritten != OUTPUT_KINDS) {
        return fail_run_with_name(run, CANT_WRITE_FORMAT, run->names[unwritten]);
    }
    if (removed_count == PASSES_UNREADABLE) {
        return fail_after_creating(run, mode, image_band_failure(&run->input));
    }
    if (removed_count == TILE_MAP_STORE_FULL) {
        close_open_files(run);
        remove_file(run->names[output_graphics]);
        remove_file(run->names[output_map]);
        console_printf(TOO_MANY_TILES_FORMAT, input_path);
        return RUN_FAILED;
    }
    int failed_kind = finish_tile_outputs(run);
    if (failed_kind != OUTPUT_KINDS) {
        return fail_run_with_name(run, CANT_WRITE_FORMAT, run->names[failed_kind]);
    }
    if (mode == mode_color_map) {
        console_printf(MAP_SUMMARY_FORMAT, removed_count, removed_count * 32);
    }
    console_line(DONE_LINE);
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
    run_files state{};
    run_files* run = &state;
    console_line(BANNER_LINE);
    console_line("");
    if (argc <= 1) {
        return show_usage();
    }
    const char* input_path = argv[1];
    if (!open_image(&run->input, input_path)) {
        console_printf(CANT_OPEN_FORMAT, input_path);
        explain_open_failure(input_path);
        return RUN_FAILED;
    }
    if (!derive_output_names(run, input_path)) {
        return fail_run_with_name(run, PATH_TOO_LONG_FORMAT, input_path);
    }
    image_check check = read_image_header(&run->input);
    if (check == image_ok) {
        check = check_whole_image(&run->input);
    }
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
        return fail_run_with_name(run, CANT_CREATE_FORMAT, run->names[not_created]);
    }
    explain_arguments(argc, argv);
    return convert(run, input_path, mode);
}
