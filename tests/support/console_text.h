// The console text that tilvex prints, as the tests expect it: the one copy
// that the unit, CLI, hostile, round-trip and fuzz code compare with. Written
// out here on purpose, not taken from src/cli/messages.cpp, so that a changed
// message shows as a failing test. Lines end in "\n"; Windows-only tests that
// see the console's CR LF bytes convert them with crlf().
#pragma once

#include <string>

// TILVEX_VERSION: the project's version, set by the build.
inline const std::string BANNER_TEXT = "tilvex v" TILVEX_VERSION " - 16-colour BMP to WonderSwan tiles\n\n";

inline const std::string USAGE_TEXT = "Usage: tilvex bmpfile <-map|-4col>\n"
                                      " <none> : Generate 16 colors chunky gfx data (for wonderswan color)\n"
                                      "  -map  : Generate an optimized Map by removing same tiles (h/vflip supported)\n"
                                      "  -4col : Generate 4 colors planar gfx data (for wonderswan mono)\n"
                                      "\n";

inline const std::string PALETTE_LINE = "Converting bmp palette...\n";
inline const std::string COLOR_LINES = PALETTE_LINE + "Creating tiles from BMP data... Wonderswan Color Mode !\n";
inline const std::string MONO_LINES = "Creating tiles from BMP data... Wonderswan Mono mode !\n";
inline const std::string DONE_TEXT = "done...\n";

// The refusals of the header, without their line end.
inline const char* const TOO_SHORT = "BMP file is too short to hold its header !";
inline const char* const BAD_DEPTH = "BMP must be in 16 colors !";
inline const char* const BAD_SIZE = "BMP X and Y size must be a multiple of 8 !";
inline const char* const COMPRESSED = "BMP must not be compressed !";
inline const char* const TOP_DOWN = "BMP rows must be stored bottom-up, not top-down !";
inline const char* const TOO_LARGE = "BMP X and Y size must be between 0 and 65535 !";
inline const char* const SHORT_HEADER = "BMP information header must be at least 40 bytes !";
inline const char* const TRUNCATED = "BMP pixel data is truncated !";
inline const char* const FILE_TOO_LARGE = "BMP file must be smaller than 2 GiB !";

inline const char* const HEADER_REFUSALS[] = {TOO_SHORT, BAD_DEPTH,    BAD_SIZE,  COMPRESSED,     TOP_DOWN,
                                              TOO_LARGE, SHORT_HEADER, TRUNCATED, FILE_TOO_LARGE};

inline std::string size_lines(long width, long height)
{
    return "Xsize: " + std::to_string(width) + "\nYsize: " + std::to_string(height) + "\n\n";
}

inline std::string map_summary_line(long removed)
{
    return "Map created: " + std::to_string(removed) + " tiles (" + std::to_string(removed * 32) + " bytes) removed\n";
}

// The lines that name a file, without their line end.
inline std::string cant_open_line(const std::string& path)
{
    return "Can't open '" + path + "'";
}
inline std::string cant_read_line(const std::string& path)
{
    return "can't read '" + path + "'";
}
inline std::string cant_create_line(const std::string& name)
{
    return "can't create '" + name + "'";
}
inline std::string overwrites_input_line(const std::string& name)
{
    return "can't create '" + name + "': it is the input bitmap";
}
inline std::string cant_write_line(const std::string& name)
{
    return "can't write '" + name + "'";
}
inline std::string path_too_long_line(const std::string& path)
{
    return "Path too long (254 characters at most): '" + path + "'";
}
inline std::string too_many_tiles_line(const std::string& path)
{
    return "Too many unique tiles for a map (1024 at most) in '" + path + "'";
}

// The text with every "\n" turned into the console's "\r\n".
inline std::string crlf(const std::string& text)
{
    std::string converted;
    for (char c : text) {
        if (c == '\n') {
            converted += '\r';
        }
        converted += c;
    }
    return converted;
}

// The refusals of a PNG, without their line end.
inline std::string png_not_indexed_line(const std::string& kind)
{
    return "PNG must be indexed-colour, not " + kind + " !";
}
inline const char* const PNG_BAD_SIZE = "PNG X and Y size must be a multiple of 8 !";
inline const char* const PNG_TOO_LARGE = "PNG X and Y size must be 65528 at most !";
inline const char* const PNG_INTERLACED_TOO_LARGE = "Interlaced PNG must have 16777216 pixels at most !";
inline const char* const PNG_NO_PALETTE = "PNG has no palette (PLTE chunk) !";
inline const char* const PNG_BAD_CRC = "PNG file is damaged: a chunk's CRC does not match !";
inline const char* const PNG_TRUNCATED = "PNG file is truncated !";
inline const char* const PNG_NO_IEND = "PNG file is damaged: it has no IEND chunk !";
inline const char* const PNG_BAD_ZLIB = "PNG file is damaged: its image data does not decompress !";
inline const char* const PNG_ENDS_EARLY = "PNG file is damaged: its image data ends early !";
inline const char* const PNG_OUT_OF_ORDER = "PNG file is damaged: its chunks are out of order !";

// The first pixel whose index is 16 or more, or beyond a palette of
// `palette_entries` (below 16).
inline std::string png_index_line(long x, long y, long index, long palette_entries = 256)
{
    std::string line = "PNG pixel at x " + std::to_string(x) + ", y " + std::to_string(y) + " has colour index " +
                       std::to_string(index);
    if (index >= 16) {
        return line + ": 16 colours at most !";
    }
    return line + ", beyond its " + std::to_string(palette_entries) + "-colour palette !";
}
