// Output names and identifiers, and the checks on them that come before any
// output is created.
#include "pack/pack_names.h"

#include "pack/pack_messages.h"
#include "platform/file_identity.h"

#include <cstdio>
#include <cstring>

namespace {

bool join(char* name, const char* first, const char* second, const char* third)
{
    const int length = std::snprintf(name, PACK_NAME_BYTES, "%s%s%s", first, second, third);
    return length >= 0 && length < PACK_NAME_BYTES;
}

const char* file_part(const char* path)
{
    const char* start = path;
    for (const char* c = path; *c != '\0'; ++c) {
        if (*c == '/' || *c == '\\') {
            start = c + 1;
        }
    }
    return start;
}

// `text` made an identifier, appended to `out` (which holds `used` bytes).
void append_identifier(char* out, size_t used, const char* text, bool capitals)
{
    for (const char* c = text; *c != '\0' && used + 1 < static_cast<size_t>(PACK_IDENTIFIER_BYTES); ++c) {
        char letter = *c;
        const bool keep = (letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z') ||
                          (letter >= '0' && letter <= '9') || letter == '_';
        if (!keep) {
            letter = '_';
        } else if (capitals && letter >= 'a' && letter <= 'z') {
            letter = static_cast<char>(letter - 'a' + 'A');
        }
        out[used++] = letter;
    }
    out[used] = '\0';
}

bool is_an_input(const pack_options* options, const char* output, const char** role)
{
    for (int32_t n = 0; n < options->picture_count; ++n) {
        if (same_existing_file(output, options->pictures[n])) {
            *role = "a picture";
            return true;
        }
    }
    if (options->tiles_path != nullptr && same_existing_file(output, options->tiles_path)) {
        *role = "the --tiles file";
        return true;
    }
    if (options->palette_path != nullptr && same_existing_file(output, options->palette_path)) {
        *role = "the --in-palette file";
        return true;
    }
    return false;
}

bool check_output(const pack_options* options, const char* output)
{
    const char* role = nullptr;
    if (is_an_input(options, output, &role)) {
        return refused("can't create '%s': it is %s of this pack", output, role);
    }
    return true;
}

} // namespace

bool build_pack_names(const pack_options* options, const pack_memory* memory, pack_names* names)
{
    if (options->prefix != nullptr) {
        if (!join(names->prefix, options->prefix, "", "")) {
            return refused("-o '%s' is too long: names are at most %d bytes", options->prefix,
                           static_cast<int>(PACK_NAME_BYTES - 1));
        }
    } else {
        const char* first = options->pictures[0];
        if (!join(names->prefix, first, "", "")) {
            return refused("'%s' is too long for a name: at most %d bytes", first, static_cast<int>(PACK_NAME_BYTES - 1));
        }
        char* dot = std::strrchr(names->prefix, '.');
        if (dot != nullptr && dot > file_part(names->prefix)) {
            *dot = '\0';
        }
    }
    // A prefix that names a directory would make hidden files (out/.gfx).
    const char* last = file_part(names->prefix);
    if (options->prefix != nullptr &&
        (*last == '\0' || std::strcmp(last, ".") == 0 || std::strcmp(last, "..") == 0)) {
        return refused("-o '%s' names a directory, not the start of a file name: add a name, such as -o '%s%sNAME'",
                       options->prefix, options->prefix, *last == '\0' ? "" : "/");
    }
    const char* too_long = "the output names from '%s' are too long: at most %d bytes";
    const bool source = options->format != format_binary;
    if (!join(names->graphics, names->prefix, ".gfx", "") || !join(names->palettes, names->prefix, ".pal", "") ||
        !join(names->source, names->prefix, options->format == format_asm ? ".s" : ".c", "") ||
        !join(names->header, names->prefix, ".h", "")) {
        return refused(too_long, names->prefix, static_cast<int>(PACK_NAME_BYTES - 1));
    }
    // An identifier starts with a letter: one that would not (a digit, an
    // underscore, which C reserves at file scope, or nothing) gets "pack_".
    const char* base = file_part(names->prefix);
    const char first = base[0];
    const bool letter = (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z');
    const size_t lead = letter ? 0 : std::strlen("pack_");
    std::memcpy(names->identifier, "pack_", lead);
    std::memcpy(names->macro, "PACK_", lead);
    append_identifier(names->identifier, lead, base, false);
    append_identifier(names->macro, lead, base, true);
    if (first == '\0') {
        std::snprintf(names->identifier, sizeof names->identifier, "pack");
        std::snprintf(names->macro, sizeof names->macro, "PACK");
    }
    const bool several = memory->picture_count > 1;
    for (int32_t n = 0; n < memory->picture_count; ++n) {
        const char* name = memory->pictures[n].name;
        for (int32_t m = 0; m < n && several; ++m) {
            if (std::strcmp(memory->pictures[m].name, name) == 0) {
                return refused("'%s' and '%s' would both write %s.%s.map: rename one", memory->pictures[m].path,
                               memory->pictures[n].path, names->prefix, name);
            }
        }
        const int length = several ? std::snprintf(names->maps[n], PACK_NAME_BYTES, "%s.%s.map", names->prefix, name)
                                   : std::snprintf(names->maps[n], PACK_NAME_BYTES, "%s.map", names->prefix);
        if (length < 0 || length >= PACK_NAME_BYTES) {
            return refused(too_long, names->prefix, static_cast<int>(PACK_NAME_BYTES - 1));
        }
        const size_t used = std::strlen(names->identifier);
        std::memcpy(names->map_identifiers[n], names->identifier, used);
        std::memcpy(names->map_macros[n], names->macro, std::strlen(names->macro) + 1);
        names->map_identifiers[n][used] = '\0';
        if (several) {
            names->map_identifiers[n][used] = '_';
            append_identifier(names->map_identifiers[n], used + 1, name, false);
            const size_t macro_used = std::strlen(names->macro);
            names->map_macros[n][macro_used] = '_';
            append_identifier(names->map_macros[n], macro_used + 1, name, true);
        }
        for (int32_t m = 0; m < n && source; ++m) {
            if (std::strcmp(names->map_macros[m], names->map_macros[n]) == 0) {
                return refused("'%s' and '%s' would both be named %s_map in %s: rename one",
                               memory->pictures[m].path, memory->pictures[n].path, names->map_identifiers[n],
                               names->source);
            }
        }
    }
    if (source) {
        if (!check_output(options, names->source) || !check_output(options, names->header)) {
            return false;
        }
    } else {
        if (!check_output(options, names->graphics) || !check_output(options, names->palettes)) {
            return false;
        }
        for (int32_t n = 0; n < memory->picture_count; ++n) {
            if (!check_output(options, names->maps[n])) {
                return false;
            }
        }
    }
    if (options->depfile_path != nullptr) {
        if (!check_output(options, options->depfile_path)) {
            return false;
        }
        const char* outputs[PACK_MOST_PICTURES + 2];
        int32_t count = 0;
        if (source) {
            outputs[count++] = names->source;
            outputs[count++] = names->header;
        } else {
            outputs[count++] = names->graphics;
            outputs[count++] = names->palettes;
            for (int32_t n = 0; n < memory->picture_count; ++n) {
                outputs[count++] = names->maps[n];
            }
        }
        for (int32_t n = 0; n < count; ++n) {
            if (std::strcmp(outputs[n], options->depfile_path) == 0 || same_existing_file(outputs[n], options->depfile_path)) {
                return refused("--depfile '%s' is one of the pack's outputs: name another file", options->depfile_path);
            }
        }
    }
    return true;
}
