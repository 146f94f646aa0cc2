// The input, whichever its format, behind one interface: the driver asks for
// the header, the palette, the bands and a refusal's lines, never which
// reader answers.
#include "cli/image_input.h"

#include "cli/messages.h"

#include <cstdio>
#include <cstring>

namespace {

// With 8 rows to a band, the widest takes 8 * 32,764 = 262,112 bytes, which leaves 32 of the
// window's 262,144 to spare.
static_assert(INPUT_WINDOW_BYTES >= TILE_SIDE * 32764, "a bitmap band is viewed whole");

// A status that is neither png_ok nor png_unreadable counts as a refusal, so a new read-failure
// status has to be added here.
image_check png_check(png_status status)
{
    if (status == png_ok) {
        return image_ok;
    }
    return status == png_unreadable ? image_unreadable : image_refused;
}

} // namespace

bool open_image(image_input* image, const char* path, input_memory* memory)
{
    // Clears open as well, so close_image does nothing after a failed window_open.
    std::memset(image, 0, sizeof *image);
    image->path = path;
    image->memory = memory;
    if (!window_open(&image->file, path, memory->window, INPUT_WINDOW_BYTES)) {
        return false;
    }
    image->open = true;
    const png_signature_check signature = check_png_signature(&image->file);
    // An unreadable signature also ends up as image_bmp; start_unreadable then stops
    // read_image_header before the bitmap reader is tried.
    image->format = signature == signature_png ? image_png : image_bmp;
    image->start_unreadable = signature == signature_unreadable;
    return true;
}

image_check read_image_header(image_input* image)
{
    // Which reader's file it is cannot be told: "can't read", as for a bitmap
    // whose header read fails.
    if (image->start_unreadable) {
        return image_unreadable;
    }
    if (image->format == image_bmp) {
        image->bmp_result = read_bmp_info(&image->file, &image->bmp_header);
        if (image->bmp_result == bmp_unreadable) {
            return image_unreadable;
        }
        // bmp_result stays in the image, where note_image_refusal later finds the reason.
        if (image->bmp_result != bmp_ok) {
            return image_refused;
        }
        image->width = image->bmp_header.width;
        image->height = image->bmp_header.height;
        return image_ok;
    }
    image_check check = png_check(open_png(&image->png, &image->file, &image->colors, &image->memory->png));
    if (check == image_ok) {
        image->width = static_cast<uint16_t>(image->png.width);
        image->height = static_cast<uint16_t>(image->png.height);
    }
    return check;
}

image_check read_image_palette(image_input* image)
{
    if (image->format == image_png) {
        return image_ok; // read with the header
    }
    return read_bmp_palette(&image->file, &image->bmp_header, &image->colors) ? image_ok : image_unreadable;
}

// The source points into the image, which must therefore outlive it and stay where it is. Only the
// bitmap reader is set back to the top row here.
band_source start_image_bands(image_input* image)
{
    band_source source{};
    source.width = image->width;
    source.height = image->height;
    if (image->format == image_bmp) {
        start_bmp_bands(&image->bmp, &image->file, &image->bmp_header);
        source.next_band = next_bmp_band;
        source.reader = &image->bmp;
    } else {
        source.next_band = next_png_band;
        source.reader = &image->png;
    }
    return source;
}

// next_bmp_band fails only when its window view does, so a bitmap is never refused this late. A
// PNG can be, and its status tells which it was.
image_check image_band_failure(const image_input* image)
{
    if (image->format == image_bmp) {
        return image_unreadable;
    }
    return png_check(image->png.status);
}

void note_image_refusal(image_input* image, image_refusal* refusal)
{
    refusal->path = image->path;
    refusal->format = image->format;
    if (image->format == image_bmp) {
        note_refusal(&image->file, image->bmp_result, &refusal->bmp_hint);
        std::snprintf(refusal->line, sizeof refusal->line, "%s", bmp_status_message(image->bmp_result));
        return;
    }
    png_refusal_line(&image->png, refusal->line, sizeof refusal->line);
    // Counted before the copy below, so that the refusal carries what the count leaves in the
    // reader after close_image has run.
    if (image->png.status == png_index_too_high) {
        count_png_indices(&image->png);
    }
    refusal->png = image->png;
}

void print_image_refusal_detail(const image_refusal* refusal)
{
    if (refusal->format == image_bmp) {
        print_refusal_hint(refusal->path, &refusal->bmp_hint);
    } else {
        png_refusal_detail(&refusal->png, refusal->path);
    }
}

// May be called again: convert closes the input before finishing the outputs, and a later
// fail_output closes it once more.
void close_image(image_input* image)
{
    if (!image->open) {
        return;
    }
    // A run that fails on its output names gets here before open_png, so close_png can be given a
    // reader that is still all zero.
    if (image->format == image_png) {
        close_png(&image->png);
    }
    window_close(&image->file);
    image->open = false;
}
