// The run: options, then every input opened and checked, the picture's size
// and the output name checked, and only then the picture written, as a bitmap
// or as a PNG as the output name says, beside its final file, and put in
// place once it is complete.
#include "view/view_driver.h"

#include "platform/file_identity.h"
#include "platform/output_file.h"
#include "platform/read_window.h"
#include "view/bmp_output.h"
#include "view/output_format.h"
#include "view/png_output.h"
#include "view/view_sprites.h"
#include "view/view_inputs.h"
#include "view/view_layout.h"
#include "view/view_messages.h"
#include "view/view_options.h"
#include "view/view_palette.h"
#include "view/view_render.h"
#include "view/view_run.h"

namespace {

// Usable once open_view_inputs has run, however far it got: that call clears the record first, and
// closing goes by the open flag of each file.
int fail(view_inputs* inputs)
{
    close_view_inputs(inputs);
    return VIEW_FAILED;
}

// The input that the output path names (by identity: links too), if any.
const char* input_named_by_output(const view_options* options)
{
    const char* output = options->output_path;
    if (same_existing_file(output, options->graphics_path)) {
        return "graphics file";
    }
    // The palette and the map are optional, so their null test has to come before the comparison.
    if (options->palette_path != nullptr && same_existing_file(output, options->palette_path)) {
        return "palette file";
    }
    if (options->map_path != nullptr && same_existing_file(output, options->map_path)) {
        return "map file";
    }
    return nullptr;
}

// The native mode decides first, then mono, and a palette file counts only after both. Without a
// file, native_palette gets a null pointer and the plain colour format falls back to a grey ramp.
void choose_colors(const view_options* options, const view_inputs* inputs, rgb_color* colors)
{
    if (options->native) {
        native_palette(options->mode, inputs->palette_open ? inputs->palette_bytes : nullptr, inputs->palette_count,
                       options->palette_base, colors);
    } else if (options->mono) {
        mono_shade_palette(colors);
    } else if (inputs->palette_open) {
        palette_from_file(inputs->palette_bytes, colors);
    } else {
        grey_ramp_palette(colors);
    }
}

// The headers, then every row in the order the format stores them.
render_outcome write_picture(view_inputs* inputs, view_memory* memory, const view_options* options,
                             output_format format, uint32_t width, uint32_t height, const rgb_color* colors,
                             write_stream* output, const char** unreadable)
{
    const int32_t bits = picture_bits(options);
    if (format == output_bmp) {
        // The sides fit the narrower type because run_view has already refused those above
        // BMP_LARGEST_SIDE.
        write_bmp_headers(output, static_cast<uint16_t>(width), static_cast<uint16_t>(height), bits, colors);
        row_sink sink{bmp_put_row, output};
        return render_rows(inputs, memory, options, rows_bottom_up, &sink, unreadable);
    }
    // Zeroed because png_end below runs even when png_begin failed, and the encoder it closes must
    // not be stack garbage.
    png_output png = {};
    // Stands as the result when png_begin returns false and no row is rendered.
    render_outcome outcome = render_output_failed;
    if (png_begin(&png, output, width, height, bits, colors)) {
        row_sink sink{png_put_row, &png};
        outcome = render_rows(inputs, memory, options, rows_top_down, &sink, unreadable);
    }
    png_end(&png);
    return outcome;
}

} // namespace

int run_view(int argc, char** argv)
{
    view_options options;
    option_result parsed = read_view_options(argc, argv, &options);
    // Help and version are answered before the parse fault is looked at, so either one wins over a
    // fault in the same command line.
    if (options.help) {
        print_usage();
        return 0;
    }
    if (options.version) {
        print_version();
        return 0;
    }
    if (parsed.fault != option_ok) {
        report_option_fault(&parsed);
        return VIEW_FAILED;
    }
    // Sprite runs branch off here, before the shared record is touched or an input opened.
    if (options.sprites_prefix != nullptr) {
        return run_sprite_view(&options);
    }

    // The run's one record: large, so not on the stack.
    static view_run run;
    view_memory& memory = run.memory;
    view_inputs& inputs = run.inputs;
    input_check checked = open_view_inputs(&options, &memory, &inputs);
    if (checked.fault != input_ok) {
        report_input_fault(&checked, &options);
        return fail(&inputs);
    }
    // The cast comes first so that the whole product is taken in 64 bits and an oversized picture
    // is measured, not wrapped, before the limit is tested.
    int64_t width = static_cast<int64_t>(TILE_SIDE) * options.tiles_per_row * options.scale;
    // The division is exact: positions are whole rows, rounded up without a map and checked by
    // open_map with one. For example, 40 tiles at 16 a row give 48 positions, 3 rows, 24 pixels at
    // scale 1.
    int64_t height = inputs.positions / options.tiles_per_row * TILE_SIDE * options.scale;
    if (width > BMP_LARGEST_SIDE || height > BMP_LARGEST_SIDE) {
        report_too_large(width, height);
        return fail(&inputs);
    }
    const output_format format = output_format_of(options.output_path);
    const int32_t bits = picture_bits(&options);
    // Only a bitmap is held to this limit. The sum is the file's exact size: 8 x 8 at 4 bits is
    // 118 + 64 * 4 / 8 = 150 bytes.
    if (format == output_bmp && bmp_pixel_offset(bits) + width * height * bits / 8 > BMP_LARGEST_FILE) {
        report_bitmap_too_large(width, height);
        return fail(&inputs);
    }
    // An empty graphics file or map passes the opening checks, as 0 is a multiple of every tile,
    // entry and row size, and arrives here with no positions.
    if (height == 0) {
        report_without_rows(width, format == output_png);
        return fail(&inputs);
    }
    // Reads the whole map and then loads the tiles it names, so it waits until the cheaper size
    // checks have passed.
    checked = check_map_entries(&options, &memory, &inputs);
    if (checked.fault != input_ok) {
        report_input_fault(&checked, &options);
        return fail(&inputs);
    }
    // Must precede output_create, while nothing has been written and the inputs are still intact.
    const char* overwritten = input_named_by_output(&options);
    if (overwritten != nullptr) {
        report_output_is_input(options.output_path, overwritten);
        return fail(&inputs);
    }

    write_stream& output = run.output;
    if (!output_create(&output, options.output_path, memory.output_buffer, OUTPUT_BUFFER_BYTES)) {
        report_cant_create(options.output_path);
        return fail(&inputs);
    }
    // Has room for the largest palette and starts as zeros, so a format that sets fewer colours
    // leaves the rest defined.
    rgb_color colors[NATIVE_COLORS] = {};
    choose_colors(&options, &inputs, colors);
    const char* unreadable = nullptr;
    render_outcome rendered = write_picture(&inputs, &memory, &options, format, static_cast<uint32_t>(width),
                                            static_cast<uint32_t>(height), colors, &output, &unreadable);
    // Kept apart from the other failures because the message has to name the input that failed,
    // which the renderer left in `unreadable`.
    if (rendered == render_input_unreadable) {
        output_discard(&output);
        report_cant_read(unreadable);
        return fail(&inputs);
    }
    // output_finish runs only after a complete render. It is also where failed bitmap writes come
    // to light, since bmp_put_row does not report them.
    if (rendered != render_done || !output_finish(&output)) {
        output_discard(&output);
        report_cant_write(options.output_path);
        return fail(&inputs);
    }
    write_stream* const outputs[1] = {&output};
    held_signals held;
    // The result is compared with the number of outputs handed over, here one. The signals held by
    // the commit are released on both paths below, after the message on failure and after the
    // inputs are closed on success.
    if (output_commit(outputs, 1, &held) != 1) {
        report_cant_write(options.output_path);
        release_cleanup_signals(&held);
        return fail(&inputs);
    }
    char warning[OUTPUT_PATH_BYTES + 200];
    // A left-over copy is only warned about: the picture is in place by now, so the run still
    // returns 0.
    if (output_left_copy_warning(&output, warning, static_cast<int32_t>(sizeof warning))) {
        report_left_copy(options.output_path, warning);
    }
    close_view_inputs(&inputs);
    release_cleanup_signals(&held);
    return 0;
}
