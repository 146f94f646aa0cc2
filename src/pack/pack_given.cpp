// --in-palette: a palette file (1 to 16 palettes of 32 bytes, words of 12
// bits; ws: 1 to 16 palettes of 2 bytes, the ports' values) or an indexed
// picture (its palette entries, 16 at a time, ws 4 at a time; entries past
// the picture's palette are 0, transparent entries 0x000).
#include "pack/pack_given.h"

#include "pack/pack_messages.h"
#include "platform/read_window.h"

namespace {

// ws: a palette file of the ports' values, 2 bytes a palette; its entries
// are shade-table entries, so the table must be the game's (--shades).
bool load_port_values(const pack_options* options, given_palettes* given)
{
    // The caller comes here once the path has failed to open as a picture, with count still 0. The
    // shade table is checked before the file is touched, so a run without --shades is refused
    // whatever the file holds.
    const char* path = options->palette_path;
    if (!options->has_shades) {
        return refused("'%s' is a %s palette file, whose entries point into a shade table: give that table with "
                       "--shades",
                       path, mode_facts(tile_mode_ws).word);
    }
    unsigned char window_bytes[64];
    read_window file;
    if (!window_open(&file, path, window_bytes, static_cast<int32_t>(sizeof window_bytes))) {
        return refused("can't open '%s'", path);
    }
    // The length is checked before the read: the read takes the whole file at once into `bytes`,
    // 32 bytes for 16 palettes, and a longer file would run past it. An odd length would leave
    // half a palette.
    const int64_t length = window_length(&file);
    unsigned char bytes[2 * PACK_PALETTES];
    if (length == 0 || length % 2 != 0 || length > static_cast<int64_t>(sizeof bytes)) {
        window_close(&file);
        return refused("'%s' is %lld bytes: a %s palette file holds 1 to %d palettes of 2 bytes", path,
                       static_cast<long long>(length), mode_facts(tile_mode_ws).word, static_cast<int>(PACK_PALETTES));
    }
    const bool read = window_read_at(&file, 0, bytes, static_cast<int32_t>(length));
    window_close(&file);
    if (!read) {
        return refused("can't read '%s'", path);
    }
    given->count = static_cast<int32_t>(length / 2);
    given->are_shades = true;
    for (int32_t p = 0; p < given->count; ++p) {
        // The low byte comes first and entry 0 sits in the lowest 4 bits: the bytes 0x10 0x32 make
        // 0x3210, entries 0, 1, 2, 3.
        const uint16_t port = static_cast<uint16_t>(bytes[2 * p] | bytes[2 * p + 1] << 8);
        if ((port & 0x8888) != 0) {
            return refused("'%s': palette %d is 0x%04X: each entry is a shade 0-7, bit 3 of its 4 clear", path,
                           static_cast<int>(p), static_cast<unsigned>(port));
        }
        // A record's palette has 16 words but a ws palette fills only 4, so the rest are cleared.
        // The test on e comes first, so no shift goes past 12 bits.
        for (int32_t e = 0; e < 16; ++e) {
            given->words[p][e] = static_cast<uint16_t>(e < 4 ? port >> (4 * e) & 7 : 0);
        }
    }
    return true;
}

} // namespace

// The file's content, not its name, decides how it is read: first as a picture, and whatever does
// not open as one is taken as a palette file of the mode. Without --in-palette only the count is
// set, to 0. After false, `given` may be partly filled and must not be used.
bool load_given_palettes(const pack_options* options, picture_reader* reader, given_palettes* given)
{
    given->count = 0;
    if (options->palette_path == nullptr) {
        return true;
    }
    const char* path = options->palette_path;
    const bool mono = options->mode == tile_mode_ws;
    const int32_t entries = mono ? 4 : 16; // a palette's entries in the file or picture
    given->are_shades = false;
    picture_facts facts;
    // The picture is opened for its facts alone, so it is closed at once, whatever the status; the
    // palette is then taken from `facts`.
    picture_status status = open_picture(reader, path, &facts);
    close_picture(reader);
    if (status == picture_ok) {
        if (!facts.indexed) {
            return refused("'%s' is a %s without a palette: --in-palette takes a .pal file or an indexed picture", path,
                           facts.kind);
        }
        // Rounded up, so a last, partly filled palette counts: 20 entries at 16 a palette make 2.
        // In ws 256 entries make 64, cut to the console's 16 below.
        given->count = (facts.palette_size + entries - 1) / entries;
        if (given->count > PACK_PALETTES) {
            given->count = PACK_PALETTES;
        }
        for (int32_t entry = 0; entry < given->count * entries; ++entry) {
            const uint16_t value = entry < facts.palette_size ? facts.palette[entry] : 0;
            given->words[entry / entries][entry % entries] = value & PICTURE_TRANSPARENT ? 0 : value;
        }
        return true;
    }
    if (mono) {
        return load_port_values(options, given);
    }
    unsigned char bytes[PACK_PALETTES * 32];
    read_window file;
    if (!window_open(&file, path, bytes, static_cast<int32_t>(sizeof bytes))) {
        return refused("can't open '%s'", path);
    }
    const int64_t length = window_length(&file);
    if (length == 0 || length % 32 != 0 || length > static_cast<int64_t>(sizeof bytes)) {
        window_close(&file);
        return refused("'%s' is %lld bytes: a palette file holds 1 to %d palettes of 32 bytes", path,
                       static_cast<long long>(length), static_cast<int>(PACK_PALETTES));
    }
    // A buffer apart from `bytes`, which the open window was given to work in.
    unsigned char words[PACK_PALETTES * 32];
    const bool read = window_read_at(&file, 0, words, static_cast<int32_t>(length));
    window_close(&file);
    if (!read) {
        return refused("can't read '%s'", path);
    }
    given->count = static_cast<int32_t>(length / 32);
    // `entry` runs through all the palettes, so a refusal counts words from the file's start: word
    // 35 is entry 3 of palette 2.
    for (int32_t entry = 0; entry < given->count * 16; ++entry) {
        const uint16_t word = static_cast<uint16_t>(words[2 * entry] | words[2 * entry + 1] << 8);
        if (word > PICTURE_COLOR_MASK) {
            return refused("'%s': word %d is 0x%04X: a palette word has 12 bits", path, static_cast<int>(entry),
                           static_cast<unsigned>(word));
        }
        given->words[entry / 16][entry % 16] = word;
    }
    return true;
}
