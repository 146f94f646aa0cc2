// The run sequence. Every check of the input and of the output names happens
// before the first output is prepared. Outputs are written beside their final
// files and put in place only when the whole run has succeeded; a failure
// removes what the run made and ends the run with -1, every earlier file
// left as it was.
#include "cli/driver.h"

#include "bmp/bmp_info.h"
#include "cli/detail_line.h"
#include "cli/messages.h"
#include "cli/output_name.h"
#include "encode/color_tiles.h"
#include "encode/mono_tiles.h"
#include "encode/output_buffers.h"
#include "encode/palette.h"
#include "platform/byte_stream.h"
#include "platform/console.h"
#include "platform/file_identity.h"
#include "platform/key_wait.h"
#include "platform/output_file.h"
#include "tilemap/tile_map.h"

#include <cstring>
#include <initializer_list>

namespace {

constexpr int RUN_FAILED = -1;

enum output_kind { output_graphics, output_palette, output_map, OUTPUT_KINDS };

const char* const OUTPUT_SUFFIXES[OUTPUT_KINDS] = {"gfx", "pal", "map"};

alignas(64) unsigned char graphics_buffer[GRAPHICS_BUFFER_BYTES];
alignas(64) unsigned char palette_buffer[PALETTE_BUFFER_BYTES];
alignas(64) unsigned char map_buffer[MAP_BUFFER_BYTES];

unsigned char* const OUTPUT_BUFFERS[OUTPUT_KINDS] = {graphics_buffer, palette_buffer, map_buffer};
const int32_t OUTPUT_BUFFER_BYTES[OUTPUT_KINDS] = {GRAPHICS_BUFFER_BYTES, PALETTE_BUFFER_BYTES, MAP_BUFFER_BYTES};

struct run_files {
    byte_stream input;
    bool input_open;
    char names[OUTPUT_KINDS][OUTPUT_NAME_SIZE];
    write_stream outputs[OUTPUT_KINDS];
    bool output_open[OUTPUT_KINDS]; // prepared, and neither put in place nor given up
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
    if (run->input_open) {
        stream_close(&run->input);
        run->input_open = false;
    }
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

// The one way a run fails: the line, with the input closed and every output
// given up.
int fail_run(run_files* run, const char* line)
{
    close_input(run);
    discard_outputs(run);
    console_line(line);
    return RUN_FAILED;
}

int fail_run_with_name(run_files* run, const char* format, const char* name)
{
    close_input(run);
    discard_outputs(run);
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
int fail_read(run_files* run, const char* input_path)
{
    int error = stream_read_error(&run->input);
    fail_run_with_name(run, CANT_READ_FORMAT, input_path);
    if (error != 0) {
        detail_line("'%s': %s", input_path, std::strerror(error));
    } else {
        detail_line("'%s': the file became shorter during the run; convert it again once it is complete", input_path);
    }
    return RUN_FAILED;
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

// Prepares the outputs of the mode in order; the failing kind, or OUTPUT_KINDS.
int create_outputs(run_files* run, output_mode mode)
{
    for (int kind = 0; kind < OUTPUT_KINDS; ++kind) {
        if (!mode_creates(mode, static_cast<output_kind>(kind))) {
            continue;
        }
        if (!output_create(&run->outputs[kind], run->names[kind], OUTPUT_BUFFERS[kind], OUTPUT_BUFFER_BYTES[kind])) {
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

int32_t run_passes(run_files* run, output_mode mode, const bmp_info* info, output_kind* unwritten)
{
    write_stream* graphics = &run->outputs[output_graphics];
    if (mode == mode_mono) {
        console_line(MONO_PROGRESS_LINE);
        write_mono_tiles(&run->input, info, graphics);
        return 0;
    }
    console_line(PALETTE_PROGRESS_LINE);
    convert_palette(&run->input, info, &run->outputs[output_palette]);
    if (!finish_output(run, output_palette)) {
        *unwritten = output_palette;
        return 0;
    }
    console_line(COLOR_PROGRESS_LINE);
    if (mode == mode_color_map) {
        return build_tile_map(&run->input, info, graphics, &run->outputs[output_map]);
    }
    write_color_tiles(&run->input, info, graphics);
    return 0;
}

// Puts every output in place, in the order of creation; the first that could
// not be, or OUTPUT_KINDS.
int commit_outputs(run_files* run)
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
    int failed = output_commit(streams, count);
    return failed == count ? OUTPUT_KINDS : kinds[failed];
}

int convert(run_files* run, const char* input_path, output_mode mode, const bmp_info* info)
{
    console_printf(SIZE_LINES_FORMAT, static_cast<unsigned>(info->width), static_cast<unsigned>(info->height));
    output_kind unwritten = OUTPUT_KINDS;
    int32_t removed_count = run_passes(run, mode, info, &unwritten);
    if (unwritten != OUTPUT_KINDS) {
        return fail_output(run, CANT_WRITE_FORMAT, unwritten);
    }
    if (stream_read_failed(&run->input)) {
        return fail_read(run, input_path);
    }
    if (removed_count == TILE_MAP_STORE_FULL) {
        return fail_run_with_name(run, TOO_MANY_TILES_FORMAT, input_path);
    }
    close_input(run);
    for (output_kind kind : {output_graphics, output_map}) {
        if (!finish_output(run, kind)) {
            return fail_output(run, CANT_WRITE_FORMAT, kind);
        }
    }
    int misplaced = commit_outputs(run);
    if (misplaced != OUTPUT_KINDS) {
        // output_commit has given up this output and those after it.
        console_printf(CANT_WRITE_FORMAT, run->names[misplaced]);
        detail_line("'%s': %s", run->names[misplaced], output_error_text(run->outputs[misplaced].error));
        return RUN_FAILED;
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
    if (!stream_open_read(&run->input, input_path)) {
        console_printf(CANT_OPEN_FORMAT, input_path);
        return RUN_FAILED;
    }
    run->input_open = true;
    if (!derive_output_names(run, input_path)) {
        return fail_run_with_name(run, PATH_TOO_LONG_FORMAT, input_path);
    }
    bmp_info info{};
    bmp_status status = read_bmp_info(&run->input, &info);
    if (stream_read_failed(&run->input)) {
        return fail_read(run, input_path);
    }
    if (status != bmp_ok) {
        return fail_run(run, bmp_status_message(status));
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
    return convert(run, input_path, mode, &info);
}
