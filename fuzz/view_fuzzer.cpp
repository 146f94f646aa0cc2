// libFuzzer entry for tilvex-view: the fuzzer's bytes become a graphics file
// and, as they say, a palette and a map file and the options; a whole view
// run then goes through the same driver the program's main calls, in this
// process. Each run must give status 0 and exactly the bitmap the oracle
// (expected_view.cpp) draws, or status 1 and the earlier bitmap untouched,
// and never leave another file. A broken promise aborts with a line saying
// which, and libFuzzer keeps the input.
//
// Layout: byte 0 flags (bit 0 --mono, bit 1 a palette, bit 2 a map, bit 3 a
// palette of byte 5 % 40 bytes instead of 32, bit 4 map entries folded onto
// the tiles there are, so that most maps are valid; bit 5 the console's
// formats), byte 1 the tiles per row (1 + byte % 16), byte 2 the scale (1 +
// byte % 3), bytes 3-4 the graphics file's length (little-endian, at most what
// follows), byte 5 the palette's odd length (in the console's colour formats
// without bit 3: its palette count less one), byte 6 the mode (% 4: wsc_packed,
// wsc, wsc --bpp 2, ws), bytes 7-8 the tile base (% the mode's tiles), byte 9
// the palette base (% 16); then the graphics, the palette and the map bytes.
// In the console's formats, bit 4 folds each entry's tile onto the file's
// tiles from the tile base and its palette onto the palette file's.
#include "expected_view.h"
#include "fuzz_scratch.h"
#include "view/view_driver.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const byte_vector EARLIER = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};

void check(bool holds, const char* promise)
{
    if (!holds) {
        std::fprintf(stderr, "tilvex-view fuzz: broken promise: %s\n", promise);
        std::abort();
    }
}

view_case read_case(const uint8_t* data, size_t size)
{
    view_case c{};
    uint8_t header[10] = {};
    size_t used = size < sizeof header ? size : sizeof header;
    std::memcpy(header, data, used);
    data += used;
    size -= used;
    c.mono = (header[0] & 1) != 0;
    c.has_palette = (header[0] & 2) != 0;
    c.has_map = (header[0] & 4) != 0;
    c.native = (header[0] & 32) != 0;
    c.mode = header[6] % 4;
    c.tile_base = (header[7] | header[8] << 8) % (c.mode == 3 ? 512 : 1024);
    c.palette_base = header[9] % 16;
    c.tiles_per_row = 1 + header[1] % 16;
    c.scale = 1 + header[2] % 3;
    size_t graphics = (header[3] | header[4] << 8) % (size + 1);
    c.graphics.assign(data, data + graphics);
    data += graphics;
    size -= graphics;
    if (c.has_palette) {
        size_t palette = (header[0] & 8) != 0 ? header[5] % 40u : 32u;
        if (c.native && (header[0] & 8) == 0) {
            palette = (c.mode == 3 ? 2u : 32u) * (1u + header[5] % static_cast<uint32_t>(16 - c.palette_base));
        }
        palette = palette < size ? palette : size;
        c.palette.assign(data, data + palette);
        data += palette;
        size -= palette;
    }
    if (c.has_map) {
        c.map.assign(data, data + size);
        const size_t tile_bytes = c.native ? (c.mode <= 1 ? 32 : 16) : c.mono ? 16 : 32;
        const size_t tiles = c.graphics.size() / tile_bytes;
        if (c.native && (header[0] & 16) != 0 && tiles > 0) {
            const size_t palette_bytes = c.mode == 3 ? 2 : 32;
            const uint32_t palettes = c.has_palette && c.palette.size() >= palette_bytes
                                          ? static_cast<uint32_t>(c.palette.size() / palette_bytes)
                                          : static_cast<uint32_t>(16 - c.palette_base);
            for (size_t e = 0; e + 1 < c.map.size(); e += 2) {
                uint32_t entry = c.map[e] | c.map[e + 1] << 8;
                uint32_t tile = static_cast<uint32_t>(c.tile_base) + (entry & 0x3FF) % tiles;
                uint32_t palette = static_cast<uint32_t>(c.palette_base) + (entry >> 9 & 15) % palettes;
                entry = (entry & 0xC000) | (tile >= 512 ? 0x2000u : 0u) | palette << 9 | (tile & 0x1FF);
                c.map[e] = static_cast<uint8_t>(entry);
                c.map[e + 1] = static_cast<uint8_t>(entry >> 8);
            }
        } else if ((header[0] & 16) != 0 && tiles > 0) {
            for (size_t e = 0; e + 1 < c.map.size(); e += 2) {
                uint32_t entry = c.map[e] | c.map[e + 1] << 8;
                uint32_t tile = (entry & 0x3FFF) % tiles;
                entry = (entry & 0xC000) | tile;
                c.map[e] = static_cast<uint8_t>(entry);
                c.map[e + 1] = static_cast<uint8_t>(entry >> 8);
            }
        }
    }
    return c;
}

void write_file(const std::string& path, const byte_vector& content)
{
    write_whole_file(path, content.data(), content.size());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    open_fuzz_scratch();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzz_scratch& scratch = open_fuzz_scratch();
    const std::string graphics_path = scratch.directory + "/v.gfx";
    const std::string palette_path = scratch.directory + "/v.pal";
    const std::string map_path = scratch.directory + "/v.map";
    const std::string output_path = scratch.directory + "/out.bmp";
    view_case c = read_case(data, size);
    remove_path(palette_path);
    remove_path(map_path);
    write_file(graphics_path, c.graphics);
    write_file(output_path, EARLIER);

    std::vector<std::string> args = {"tilvex-view", graphics_path, "--width", std::to_string(c.tiles_per_row),
                                     "--scale", std::to_string(c.scale), "-o", output_path};
    if (c.mono) {
        args.push_back("--mono");
    }
    if (c.native) {
        static const char* const MODES[4] = {"wsc_packed", "wsc", "wsc", "ws"};
        args.insert(args.end(), {"--mode", MODES[c.mode], "--tile-base", std::to_string(c.tile_base),
                                 "--palette-base", std::to_string(c.palette_base)});
        if (c.mode == 2) {
            args.insert(args.end(), {"--bpp", "2"});
        }
    }
    if (c.has_palette) {
        write_file(palette_path, c.palette);
        args.push_back("--pal");
        args.push_back(palette_path);
    }
    if (c.has_map) {
        write_file(map_path, c.map);
        args.push_back("--map");
        args.push_back(map_path);
    }
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(&arg[0]);
    }
    argv.push_back(nullptr);
    int status = run_view(static_cast<int>(args.size()), argv.data());

    byte_vector expected;
    bool shows = expected_view(c, &expected);
    byte_vector written;
    check(read_whole_file(output_path, &written), "the output name is still a file");
    if (shows) {
        check(status == 0, "inputs that can be shown are shown (status 0)");
        check(written == expected, "the bitmap is exactly the inputs' picture");
    } else {
        check(status == 1, "inputs that cannot be shown give status 1");
        check(written == EARLIER, "a refused run leaves the earlier bitmap as it was");
    }
    for (const std::string& name : scratch_listing()) {
        bool known = name == "console.txt" || name == "v.gfx" || name == "v.pal" || name == "v.map" ||
                     name == "out.bmp";
        check(known, "a run creates no file but its bitmap");
    }
    return 0;
}
