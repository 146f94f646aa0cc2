// libFuzzer entry for tilvex-pack's sheet data reader (--frames): the
// fuzzer's bytes as the JSON text. Checked after each run: a refusal says
// why (and where, for text that is no JSON); an accepted file's frames and
// tags keep the reader's promises (sizes, places inside each frame, tags
// within the frames); and every tag goes through the .anim writer, whose
// steps stay within a record.
#include "sprites/anim_file.h"
#include "sprites/sheet_data.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

void check(bool holds, const char* promise)
{
    if (!holds) {
        std::fprintf(stderr, "tilvex sheet data fuzz: broke a promise: %s\n", promise);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static std::unique_ptr<sheet_data> data(new sheet_data);
    static std::unique_ptr<anim_writer> writer(new anim_writer);
    static int32_t durations[SHEET_MOST_FRAMES];
    const bool read = read_sheet_data(reinterpret_cast<const char*>(bytes), static_cast<int64_t>(size), data.get());
    check(std::memchr(data->error, '\0', sizeof data->error) != nullptr, "the error text ends");
    if (!read) {
        check(data->error[0] != '\0', "a refusal says why");
        check(data->line >= 0 && (data->line == 0) == (data->column == 0), "a place has a line and a column");
        return 0;
    }
    check(data->frame_count >= 1 && data->frame_count <= SHEET_MOST_FRAMES, "frames counted");
    for (int32_t f = 0; f < data->frame_count; ++f) {
        const sheet_frame& frame = data->frames[f];
        check(frame.w >= 1 && frame.h >= 1 && frame.x >= 0 && frame.y >= 0, "a rectangle");
        check(frame.width >= 1 && frame.width <= FRAME_MOST_SIDE && frame.height >= 1 &&
                  frame.height <= FRAME_MOST_SIDE,
              "a frame's size");
        check(frame.source_x >= 0 && frame.source_y >= 0 && frame.source_x + frame.source_w <= frame.width &&
                  frame.source_y + frame.source_h <= frame.height && frame.source_w <= frame.w &&
                  frame.source_h <= frame.h,
              "the pixels inside the frame and the rectangle");
        check(frame.duration_ms >= 0, "a duration");
        durations[f] = frame.duration_ms;
    }
    start_anim(writer.get());
    for (int32_t t = 0; t < data->tag_count; ++t) {
        const sheet_tag& tag = data->tags[t];
        check(std::memchr(tag.name, '\0', sizeof tag.name) != nullptr, "a tag's name ends");
        check(tag.tag.from >= 0 && tag.tag.from <= tag.tag.to && tag.tag.to < data->frame_count, "a tag's frames");
        int32_t steps = 0;
        const anim_status status = add_anim_tag(writer.get(), &tag.tag, durations, &steps);
        check(status != ANIM_DONE || (steps >= 1 && steps <= ANIM_MOST_STEPS), "steps within a record");
        check(anim_file_size(writer.get()) <= ANIM_MOST_BYTES, "the .anim within its offsets");
    }
    return 0;
}
