// The depfile: one make rule from the outputs to every input, and an empty
// rule for each input, so that make goes on when one is removed. Each name
// is written so that GNU make reads it back as that name (tried with GNU
// make 4.3); a name it cannot read so is refused before anything is written.
#include "pack/pack_depfile.h"

#include "pack/pack_bytes.h"
#include "pack/pack_messages.h"

#include <cstring>

namespace {

// Where a name stands: before a rule's colon or after it.
enum make_place { make_target, make_prerequisite };

// Bytes make reads with a backslash before them: a space and '#' everywhere,
// ':' too, and '%' before the colon, where it would make a pattern rule.
bool escaped(char c, make_place place)
{
    return c == ' ' || c == '#' || c == ':' || (c == '%' && place == make_target);
}

// Why make cannot read `word` as it is, or nullptr; `at`: the byte.
const char* make_fault(const char* word, const char** at)
{
    const size_t length = std::strlen(word);
    for (const char* c = word; *c != '\0'; ++c) {
        *at = c;
        const unsigned char byte = static_cast<unsigned char>(*c);
        if (byte < 0x20 || byte == 0x7F) {
            return "a control character, which ends or splits a make line";
        }
        switch (*c) {
        case ';':
            return "';', which starts a recipe in a make rule";
        case '=':
            return "'=', which makes a make line a variable's assignment";
        case '|':
            return "'|', which starts make's order-only prerequisites";
        case '*':
        case '?':
        case '[':
            return "a wildcard of make's";
        default:
            break;
        }
    }
    if (word[0] == '~') {
        *at = word;
        return "'~' first, which make reads as a home directory";
    }
    if (length > 0 && word[length - 1] == '\\') {
        *at = word + length - 1;
        return "'\\' last, which make reads as escaping what follows";
    }
    if (length > 0 && word[length - 1] == '&') {
        *at = word + length - 1;
        return "'&' last, which make reads as a grouped target";
    }
    const char* open = std::strchr(word, '(');
    if (open != nullptr && length > 0 && word[length - 1] == ')') {
        *at = open;
        return "'(' and a last ')', which make reads as a member of an archive";
    }
    return nullptr;
}

bool check_name(const char* role, const char* word)
{
    const char* at = nullptr;
    const char* why = make_fault(word, &at);
    if (why == nullptr) {
        return true;
    }
    return refused("--depfile: %s '%s' holds %s (byte %d, 0x%02X): rename it, or leave out --depfile", role, word, why,
                   static_cast<int>(at - word) + 1, static_cast<unsigned>(static_cast<unsigned char>(*at)));
}

void write_make_word(write_stream* stream, const char* word, make_place place)
{
    for (const char* c = word; *c != '\0'; ++c) {
        if (*c == '\\') {
            // A run of backslashes before an escaped byte is doubled, so that
            // it stays backslashes; elsewhere make keeps them as they are.
            const char* end = c;
            while (*end == '\\') {
                ++end;
            }
            const bool doubled = escaped(*end, place);
            for (; c < end; ++c) {
                write_text(stream, doubled ? "\\\\" : "\\");
            }
            --c;
            continue;
        }
        if (escaped(*c, place)) {
            write_text(stream, "\\");
        } else if (*c == '$') {
            write_text(stream, "$");
        }
        stream_write(stream, reinterpret_cast<const unsigned char*>(c), 1);
    }
}

int32_t list_inputs(const pack_options* options, const char** inputs)
{
    int32_t count = 0;
    for (int32_t n = 0; n < options->picture_count; ++n) {
        inputs[count++] = options->pictures[n];
    }
    if (options->tiles_path != nullptr) {
        inputs[count++] = options->tiles_path;
    }
    if (options->palette_path != nullptr) {
        inputs[count++] = options->palette_path;
    }
    return count;
}

} // namespace

bool check_depfile_names(const pack_options* options, const pack_memory* memory, const pack_names* names)
{
    const char* targets[PACK_MOST_OUTPUTS];
    const int32_t target_count = list_pack_outputs(options, memory, names, targets);
    for (int32_t t = 0; t < target_count; ++t) {
        if (!check_name("the output", targets[t])) {
            return false;
        }
    }
    const char* inputs[PACK_MOST_PICTURES + 2];
    const int32_t input_count = list_inputs(options, inputs);
    for (int32_t i = 0; i < input_count; ++i) {
        if (!check_name("the input", inputs[i])) {
            return false;
        }
    }
    return true;
}

void write_depfile(const pack_options* options, const pack_memory* memory, const pack_names* names,
                   write_stream* stream)
{
    const char* targets[PACK_MOST_OUTPUTS];
    const int32_t target_count = list_pack_outputs(options, memory, names, targets);
    for (int32_t t = 0; t < target_count; ++t) {
        if (t > 0) {
            write_text(stream, " ");
        }
        write_make_word(stream, targets[t], make_target);
    }
    write_text(stream, ":");
    const char* inputs[PACK_MOST_PICTURES + 2];
    const int32_t input_count = list_inputs(options, inputs);
    for (int32_t i = 0; i < input_count; ++i) {
        write_text(stream, " ");
        write_make_word(stream, inputs[i], make_prerequisite);
    }
    write_text(stream, "\n");
    for (int32_t i = 0; i < input_count; ++i) {
        write_text(stream, "\n");
        write_make_word(stream, inputs[i], make_target);
        write_text(stream, ":\n");
    }
}
