// The sheet data through RapidJSON (no exceptions: every error is a return
// value, every value's type looked at before it is read).
#include "sprites/sheet_data.h"

#include <cstdlib>
#include <new>

// The programs need no C++ runtime: RapidJSON's own objects are made on
// malloc and placement new, never on operator new (its documents here get
// their allocators from the caller, so these are never reached).
namespace json_memory {
// Memory from malloc with T constructed in it by placement new; null when malloc fails, and then
// no constructor runs. Pair it with release, which returns the memory through free.
template <typename T> T* create()
{
    void* memory = std::malloc(sizeof(T));
    return memory != nullptr ? ::new (memory) T() : nullptr;
}
// Stands in for delete: null is accepted, and the destructor runs before the memory goes back to
// free.
template <typename T> void release(T* object)
{
    if (object != nullptr) {
        object->~T();
        std::free(object);
    }
}
} // namespace json_memory
// RapidJSON defines these two macros only where they are not defined yet, so they must stand
// before its headers. It passes a construction expression such as Allocator(); decltype takes its
// type without evaluating it.
#define RAPIDJSON_NEW(x) json_memory::create<decltype(x)>()
#define RAPIDJSON_DELETE(x) json_memory::release(x)

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <cstdio>
#include <cstring>

namespace {

using json = rapidjson::Value;

// Returns false in every case, so a caller can write the message and fail in one return statement;
// snprintf cuts a long text to fit and still ends it. The two variants below put the frame's
// number or the tag's name in front.
bool refuse(sheet_data* data, const char* text)
{
    std::snprintf(data->error, sizeof data->error, "%s", text);
    return false;
}

bool refuse_frame(sheet_data* data, int32_t number, const char* text)
{
    std::snprintf(data->error, sizeof data->error, "frame %d %s", static_cast<int>(number), text);
    return false;
}

bool refuse_tag(sheet_data* data, const char* name, const char* text)
{
    std::snprintf(data->error, sizeof data->error, "tag '%s' %s", name, text);
    return false;
}

// An integer member from lowest to highest.
bool integer_member(const json& object, const char* name, int32_t lowest, int32_t highest, int32_t* out)
{
    const json::ConstMemberIterator member = object.FindMember(name);
    // IsInt looks at how the number was written as well as its value: 32 passes, while 32.0 is
    // parsed as a double and refused. On each false return *out keeps what it held, so a default
    // set beforehand survives.
    if (member == object.MemberEnd() || !member->value.IsInt()) {
        return false;
    }
    const int value = member->value.GetInt();
    if (value < lowest || value > highest) {
        return false;
    }
    *out = value;
    return true;
}

// Null both for an absent member and for one of another type; the caller decides whether that is a
// refusal (frame) or a cue for defaults (sourceSize, spriteSourceSize).
const json* object_member(const json& object, const char* name)
{
    const json::ConstMemberIterator member = object.FindMember(name);
    return member != object.MemberEnd() && member->value.IsObject() ? &member->value : nullptr;
}

// The bound for sheet coordinates and sizes: x + w reaches at most 131070, far inside int32_t.
constexpr int32_t SIDE_MOST = 65535;

// Fills data->frames[number] field by field, so a refused frame may be left partly written. The
// caller keeps number below SHEET_MOST_FRAMES and sets frame_count only after every frame has
// passed.
bool read_frame(const json& value, int32_t number, sheet_data* data)
{
    sheet_frame* frame = &data->frames[number];
    if (!value.IsObject()) {
        return refuse_frame(data, number, "is not an object");
    }
    const json* rectangle = object_member(value, "frame");
    if (rectangle == nullptr || !integer_member(*rectangle, "x", 0, SIDE_MOST, &frame->x) ||
        !integer_member(*rectangle, "y", 0, SIDE_MOST, &frame->y) ||
        !integer_member(*rectangle, "w", 1, SIDE_MOST, &frame->w) ||
        !integer_member(*rectangle, "h", 1, SIDE_MOST, &frame->h)) {
        return refuse_frame(data, number,
                            "has no \"frame\" rectangle of x, y, w and h (whole numbers, w and h from 1)");
    }
    const json::ConstMemberIterator rotated = value.FindMember("rotated");
    // Only a literal true refuses the frame; an absent member, or one that is not a boolean,
    // counts as not rotated.
    if (rotated != value.MemberEnd() && rotated->value.IsBool() && rotated->value.GetBool()) {
        return refuse_frame(data, number, "is rotated in the sheet: export it without rotation");
    }
    const json* size = object_member(value, "sourceSize");
    // The rectangle's own size is the default and has to be set first: integer_member overwrites
    // it only when sourceSize is an object with valid sides.
    frame->width = frame->w;
    frame->height = frame->h;
    if (size != nullptr && (!integer_member(*size, "w", 1, SIDE_MOST, &frame->width) ||
                            !integer_member(*size, "h", 1, SIDE_MOST, &frame->height))) {
        return refuse_frame(data, number, "has a \"sourceSize\" without w and h from 1");
    }
    // Tested after the defaults too, so a large rectangle without a sourceSize is refused here as
    // well.
    if (frame->width > FRAME_MOST_SIDE || frame->height > FRAME_MOST_SIDE) {
        std::snprintf(data->error, sizeof data->error, "frame %d is %d x %d pixels: a frame is at most %d x %d",
                      static_cast<int>(number), static_cast<int>(frame->width), static_cast<int>(frame->height),
                      static_cast<int>(FRAME_MOST_SIDE), static_cast<int>(FRAME_MOST_SIDE));
        return false;
    }
    // Without spriteSourceSize the rectangle's pixels fill the frame from
    // its top left, as far as both reach.
    frame->source_x = 0;
    frame->source_y = 0;
    // For example, a rectangle 40 wide in a frame 32 wide gives 32, and one 16 wide gives 16.
    // These defaults pass the fit test below by construction.
    frame->source_w = frame->w < frame->width ? frame->w : frame->width;
    frame->source_h = frame->h < frame->height ? frame->h : frame->height;
    const json* placed = object_member(value, "spriteSourceSize");
    // Unlike the rectangle, w and h may be 0 here: a frame may have no pixels of its own.
    if (placed != nullptr && (!integer_member(*placed, "x", 0, FRAME_MOST_SIDE, &frame->source_x) ||
                              !integer_member(*placed, "y", 0, FRAME_MOST_SIDE, &frame->source_y) ||
                              !integer_member(*placed, "w", 0, FRAME_MOST_SIDE, &frame->source_w) ||
                              !integer_member(*placed, "h", 0, FRAME_MOST_SIDE, &frame->source_h))) {
        return refuse_frame(data, number, "has a \"spriteSourceSize\" without x, y, w and h from 0 to 256");
    }
    // The pixels must end inside the frame and must not outnumber the rectangle's. In a frame 32
    // wide, x 8 with w 16 ends at 24 and passes; x 20 with w 16 ends at 36 and is refused. Each
    // term is already bounded, so the sums cannot overflow.
    if (frame->source_x + frame->source_w > frame->width || frame->source_y + frame->source_h > frame->height ||
        frame->source_w > frame->w || frame->source_h > frame->h) {
        return refuse_frame(data, number,
                            "has a \"spriteSourceSize\" that does not fit its \"sourceSize\" or its rectangle");
    }
    frame->duration_ms = SHEET_DEFAULT_DURATION;
    const json::ConstMemberIterator duration = value.FindMember("duration");
    // An absent duration keeps the default, but one that is present and wrong is refused rather
    // than ignored. The upper bound, 65535000, still fits int32_t.
    if (duration != value.MemberEnd() && !integer_member(value, "duration", 0, 65535 * 1000, &frame->duration_ms)) {
        return refuse_frame(data, number, "has a \"duration\" that is no whole number of milliseconds from 0");
    }
    return true;
}

// Takes the count as an integer or as decimal digits. *repeat may already hold a figure out of
// range when this returns false, so use it only after true.
bool read_repeat(const json& value, int32_t* repeat)
{
    if (value.IsInt()) {
        *repeat = value.GetInt();
        return *repeat >= 0 && *repeat <= 65535;
    }
    if (!value.IsString()) {
        return false;
    }
    // Aseprite writes the count as a string of digits.
    const char* text = value.GetString();
    const rapidjson::SizeType length = value.GetStringLength();
    // Five digits reach at most 99999, so the sum below cannot overflow; the range is tested once
    // at the end. "65535" passes, "65536" is refused there, and a sign or a space fails the digit
    // test.
    if (length == 0 || length > 5) {
        return false;
    }
    int32_t count = 0;
    for (rapidjson::SizeType i = 0; i < length; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
        count = count * 10 + (text[i] - '0');
    }
    *repeat = count;
    return count <= 65535;
}

// Fills data->tags[number], for which the caller keeps number below SHEET_MOST_TAGS. It checks the
// tag by itself; whether its frames exist is tested by the caller, which knows the frame count.
bool read_tag(const json& value, int32_t number, sheet_data* data)
{
    sheet_tag* tag = &data->tags[number];
    if (!value.IsObject()) {
        std::snprintf(data->error, sizeof data->error, "tag %d is not an object", static_cast<int>(number));
        return false;
    }
    const json::ConstMemberIterator name = value.FindMember("name");
    // The name is read before the other members because their refusals quote it. A missing name,
    // or one that is not a string, is accepted as empty.
    tag->name[0] = '\0';
    if (name != value.MemberEnd() && name->value.IsString()) {
        std::snprintf(tag->name, sizeof tag->name, "%.*s",
                      static_cast<int>(name->value.GetStringLength() < SHEET_TAG_NAME_BYTES - 1
                                           ? name->value.GetStringLength()
                                           : SHEET_TAG_NAME_BYTES - 1),
                      name->value.GetString());
        // A zero inside the name ends it here too.
    }
    if (!integer_member(value, "from", 0, SHEET_MOST_FRAMES - 1, &tag->tag.from) ||
        !integer_member(value, "to", 0, SHEET_MOST_FRAMES - 1, &tag->tag.to) || tag->tag.from > tag->tag.to) {
        return refuse_tag(data, tag->name, "has no \"from\" and \"to\" frames (from at most to)");
    }
    tag->tag.direction = ANIM_FORWARD;
    const json::ConstMemberIterator direction = value.FindMember("direction");
    if (direction != value.MemberEnd()) {
        // The two arrays are matched by index, so a new direction needs an entry at the same place
        // in both and a higher loop bound.
        const char* words[] = {"forward", "reverse", "pingpong", "pingpong_reverse"};
        const anim_direction kinds[] = {ANIM_FORWARD, ANIM_REVERSE, ANIM_PINGPONG, ANIM_PINGPONG_REVERSE};
        bool known = false;
        for (int i = 0; i < 4 && direction->value.IsString(); ++i) {
            // The lengths are compared first: "pingpong" is the beginning of "pingpong_reverse",
            // and equal lengths also keep memcmp inside both strings.
            if (direction->value.GetStringLength() == std::strlen(words[i]) &&
                std::memcmp(direction->value.GetString(), words[i], std::strlen(words[i])) == 0) {
                tag->tag.direction = kinds[i];
                known = true;
            }
        }
        // A direction that is not a string never enters the loop and so is refused here too.
        if (!known) {
            return refuse_tag(data, tag->name,
                              "has a \"direction\" other than forward, reverse, pingpong or pingpong_reverse");
        }
    }
    tag->tag.repeat = 0;
    const json::ConstMemberIterator repeat = value.FindMember("repeat");
    if (repeat != value.MemberEnd() && !read_repeat(repeat->value, &tag->tag.repeat)) {
        return refuse_tag(data, tag->name, "has a \"repeat\" that is no count from 0 to 65535");
    }
    return true;
}

// The line and column (from 1) of a byte offset.
void place_of(const char* text, size_t offset, sheet_data* data)
{
    data->line = 1;
    data->column = 1;
    for (size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++data->line;
            data->column = 1;
        } else {
            ++data->column;
        }
    }
}

} // namespace

// Parses the whole text into a document, then copies frames and tags out of it, stopping at the
// first refusal. Frames come first because the tags are checked against their count. Nothing in
// data points into the document, which is gone on return.
bool read_sheet_data(const char* text, int64_t length, sheet_data* data)
{
    data->frame_count = 0;
    data->tag_count = 0;
    data->line = 0;
    data->column = 0;
    data->error[0] = '\0';
    using pool = rapidjson::MemoryPoolAllocator<rapidjson::CrtAllocator>;
    // The allocators are declared before the document that uses them, so they are destroyed after
    // it; keep this order.
    rapidjson::CrtAllocator base;
    rapidjson::CrtAllocator stack_allocator;
    pool values(64 * 1024, &base);
    rapidjson::GenericDocument<rapidjson::UTF8<>, pool, rapidjson::CrtAllocator> document(&values, 1024,
                                                                                          &stack_allocator);
    // The overload with a length never reads past the end of the text. The flag stops the parser
    // after the first complete value, so whatever follows it is not an error.
    document.Parse<rapidjson::kParseStopWhenDoneFlag>(text, static_cast<size_t>(length));
    if (document.HasParseError()) {
        place_of(text, document.GetErrorOffset(), data);
        std::snprintf(data->error, sizeof data->error, "%s", rapidjson::GetParseError_En(document.GetParseError()));
        return false;
    }
    // FindMember may be called only on an object, so the type is settled before any lookup.
    if (!document.IsObject()) {
        return refuse(data, "the sheet data is not an object");
    }
    const json::ConstMemberIterator frames = document.FindMember("frames");
    if (frames == document.MemberEnd() || !(frames->value.IsArray() || frames->value.IsObject())) {
        return refuse(data, "the sheet data has no \"frames\" array or hash");
    }
    const int64_t count = frames->value.IsArray() ? frames->value.Size() : frames->value.MemberCount();
    // Checked before any frame is read, since read_frame writes into the fixed array by number
    // without testing it.
    if (count == 0 || count > SHEET_MOST_FRAMES) {
        std::snprintf(data->error, sizeof data->error, "the sheet data has %lld frames: it takes 1 to %d",
                      static_cast<long long>(count), static_cast<int>(SHEET_MOST_FRAMES));
        return false;
    }
    if (frames->value.IsArray()) {
        for (rapidjson::SizeType i = 0; i < frames->value.Size(); ++i) {
            if (!read_frame(frames->value[i], static_cast<int32_t>(i), data)) {
                return false;
            }
        }
    } else {
        int32_t number = 0;
        // A hash's members are visited in the order of the text and numbered from 0. The keys are
        // not looked at, so two equal keys still make two frames.
        for (json::ConstMemberIterator m = frames->value.MemberBegin(); m != frames->value.MemberEnd(); ++m) {
            if (!read_frame(m->value, number++, data)) {
                return false;
            }
        }
    }
    data->frame_count = static_cast<int32_t>(count);
    const json::ConstMemberIterator meta = document.FindMember("meta");
    if (meta == document.MemberEnd() || !meta->value.IsObject()) {
        return true;
    }
    const json::ConstMemberIterator tags = meta->value.FindMember("frameTags");
    // No meta object, no frameTags or a null one all mean a sheet without tags, which is accepted
    // with tag_count 0.
    if (tags == meta->value.MemberEnd() || tags->value.IsNull()) {
        return true;
    }
    if (!tags->value.IsArray() || tags->value.Size() > SHEET_MOST_TAGS) {
        return refuse(data, "its \"meta.frameTags\" is not an array of at most 1024 tags");
    }
    for (rapidjson::SizeType i = 0; i < tags->value.Size(); ++i) {
        if (!read_tag(tags->value[i], static_cast<int32_t>(i), data)) {
            return false;
        }
        // read_tag has made sure that from is at most to, so testing to covers both ends. With 8
        // frames the last valid to is 7.
        if (data->tags[i].tag.to >= data->frame_count) {
            std::snprintf(data->error, sizeof data->error,
                          "tag '%s' runs to frame %d, but the sheet data has %d frames", data->tags[i].name,
                          static_cast<int>(data->tags[i].tag.to), static_cast<int>(data->frame_count));
            return false;
        }
        // Raised only once the tag has passed both checks, so tag_count never includes a refused
        // tag.
        data->tag_count = static_cast<int32_t>(i) + 1;
    }
    return true;
}
