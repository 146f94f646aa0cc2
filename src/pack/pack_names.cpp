// Output names and identifiers, and the checks on them that come before any
// output is created.
#include "pack/pack_names.h"

#include "pack/pack_bytes.h"
#include "pack/pack_depfile.h"
#include "pack/pack_messages.h"
#include "source/source_writer.h"
#include "platform/file_identity.h"

#include <cstdio>
#include <cstring>

namespace {

// snprintf returns the length the whole text would have had, so a name that was cut shows up as a
// length of PACK_NAME_BYTES or more. The longest name accepted is PACK_NAME_BYTES - 1, which
// leaves room for the terminator. The buffer must hold PACK_NAME_BYTES.
bool join(char* name, const char* first, const char* second, const char* third)
{
    const int length = std::snprintf(name, PACK_NAME_BYTES, "%s%s%s", first, second, third);
    return length >= 0 && length < PACK_NAME_BYTES;
}

// Returns a pointer into path, just past its last slash or backslash: "gfx/level" gives "level",
// "out/" gives the empty string, and a path without a separator comes back whole.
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

// Sets *role, the words for the refusal, just before returning true; on false it is left as it
// was.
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

// The order matters: the prefix comes first, the other names are made from it, and the checks
// against inputs come last because list_pack_outputs reads the finished names. Without -o it reads
// pictures[0], so at least one picture must have been given; check_together sees to that.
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
            return refused("'%s' is too long for a name: at most %d bytes", first,
                           static_cast<int>(PACK_NAME_BYTES - 1));
        }
        // The dot counts as an extension only inside the file name and not as its first character.
        // "gfx/hall.png" becomes "gfx/hall", while "art.v2/hall" and ".png" stay whole.
        char* dot = std::strrchr(names->prefix, '.');
        if (dot != nullptr && dot > file_part(names->prefix)) {
            *dot = '\0';
        }
    }
    // A prefix that names a directory would make hidden files (out/.gfx).
    const char* last = file_part(names->prefix);
    // An empty file part means the prefix already ends in a separator, so the suggestion adds
    // none: "out/" suggests "out/NAME", but "out/.." suggests "out/../NAME".
    if (options->prefix != nullptr && (*last == '\0' || std::strcmp(last, ".") == 0 || std::strcmp(last, "..") == 0)) {
        return refused("-o '%s' names a directory, not the start of a file name: add a name, such as -o '%s%sNAME'",
                       options->prefix, options->prefix, *last == '\0' ? "" : "/");
    }
    const char* too_long = "the output names from '%s' are too long: at most %d bytes";
    const bool source = options->format != format_binary;
    // --compress: the tile and map files end in the format's name.
    char compressed[24] = "";
    if (options->compressed) {
        std::snprintf(compressed, sizeof compressed, ".%s", compress_format_name(options->compression));
    }
    // The names are built for whichever format was chosen, so a prefix too long for ".shade" is
    // refused even when no shade file will be written.
    if (!join(names->graphics, names->prefix, ".gfx", compressed) ||
        !join(names->palettes, names->prefix, ".pal", "") || !join(names->shades, names->prefix, ".shade", "") ||
        !join(names->source, names->prefix, options->format == format_asm ? ".s" : ".c", "") ||
        !join(names->header, names->prefix, ".h", "")) {
        return refused(too_long, names->prefix, static_cast<int>(PACK_NAME_BYTES - 1));
    }
    if (options->symbol != nullptr) {
        // Checked when the options were read.
        std::snprintf(names->symbol, sizeof names->symbol, "%s", options->symbol);
    } else {
        // The prefix has already lost the picture's extension here, so the extension can't end up
        // in the symbol.
        symbol_from_file_name(names->prefix, false, names->symbol);
    }
    const bool several = memory->input.picture_count > 1;
    // This must come after the graphics name has taken the suffix: with --raw-maps the maps alone
    // go without it.
    if (options->raw_maps) {
        compressed[0] = '\0';
    }
    for (int32_t n = 0; n < memory->input.picture_count; ++n) {
        const char* name = memory->input.pictures[n].name;
        // Compares with the earlier pictures, so each pair is tested once. "a/hall.png" and
        // "b/hall.png" share the NAME "hall" and would overwrite each other's map.
        for (int32_t m = 0; m < n && several; ++m) {
            if (std::strcmp(memory->input.pictures[m].name, name) == 0) {
                return refused("'%s' and '%s' would both write %s.%s.map: rename one", memory->input.pictures[m].path,
                               memory->input.pictures[n].path, names->prefix, name);
            }
        }
        const int length =
            several ? std::snprintf(names->maps[n], PACK_NAME_BYTES, "%s.%s.map%s", names->prefix, name, compressed)
                    : std::snprintf(names->maps[n], PACK_NAME_BYTES, "%s.map%s", names->prefix, compressed);
        if (length < 0 || length >= PACK_NAME_BYTES) {
            return refused(too_long, names->prefix, static_cast<int>(PACK_NAME_BYTES - 1));
        }
        // A single picture uses the symbol as it is; several need NAME joined on to keep their
        // arrays apart.
        if (!several) {
            std::snprintf(names->map_symbols[n], sizeof names->map_symbols[n], "%s", names->symbol);
        } else if (!join_symbol(names->map_symbols[n], names->symbol, name)) {
            return refused("the C names from '%s' are too long", memory->input.pictures[n].path);
        }
        // Different file names can still make one C name, since characters such as the "-" in
        // "cave-2" are replaced. That matters only when C or assembler source is written.
        for (int32_t m = 0; m < n && source; ++m) {
            if (std::strcmp(names->map_symbols[m], names->map_symbols[n]) == 0) {
                return refused("'%s' and '%s' would both be named %s_map in %s: rename one",
                               memory->input.pictures[m].path, memory->input.pictures[n].path, names->map_symbols[n],
                               names->source);
            }
        }
        // Binary output puts no array in ROM and a host build has no console ROM, so neither is
        // held to this limit.
        if (source && !options->target_host && map_size(&memory->input.pictures[n]) > SOURCE_ROM_ARRAY_MOST_BYTES) {
            return refused("'%s': its map is %lld bytes, but an array in the console's ROM holds at most %lld: use "
                           "--format binary, or --target host",
                           memory->input.pictures[n].path, static_cast<long long>(map_size(&memory->input.pictures[n])),
                           static_cast<long long>(SOURCE_ROM_ARRAY_MOST_BYTES));
        }
    }
    // These pointers point into names, which must outlive them.
    const char* outputs[PACK_MOST_OUTPUTS];
    const int32_t count = list_pack_outputs(options, memory, names, outputs);
    for (int32_t n = 0; n < count; ++n) {
        if (!check_output(options, outputs[n])) {
            return false;
        }
    }
    // The depfile may be neither an input nor one of the outputs, or one write would replace the
    // other. The outputs need not exist yet, hence same_final_file here.
    if (options->depfile_path != nullptr) {
        if (!check_output(options, options->depfile_path)) {
            return false;
        }
        for (int32_t n = 0; n < count; ++n) {
            if (same_final_file(outputs[n], options->depfile_path)) {
                return refused("--depfile '%s' names the output %s: name another file", options->depfile_path,
                               outputs[n]);
            }
        }
        if (!check_depfile_names(options, memory, names)) {
            return false;
        }
    }
    return true;
}

// The caller's array needs room for PACK_MOST_OUTPUTS - 1 pointers. names must be filled already,
// and the pointers stay good only as long as it does.
int32_t list_pack_outputs(const pack_options* options, const pack_memory* memory, const pack_names* names,
                          const char** outputs)
{
    int32_t count = 0;
    // The source file and its header stand in for the separate binary files, so the maps add no
    // outputs here.
    if (options->format != format_binary) {
        outputs[count++] = names->source;
        outputs[count++] = names->header;
        return count;
    }
    outputs[count++] = names->graphics;
    outputs[count++] = names->palettes;
    if (options->mode == tile_mode_ws) {
        outputs[count++] = names->shades;
    }
    // For two pictures in ws mode the count ends at 5: graphics, palettes, shades and two maps.
    for (int32_t n = 0; n < memory->input.picture_count; ++n) {
        outputs[count++] = names->maps[n];
    }
    return count;
}
