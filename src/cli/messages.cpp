// The console texts. The header messages name no file: there is only the one
// input, named on the command line.
#include "cli/messages.h"

const char* const BANNER_LINE = "tilvex v0.4 - 16-colour BMP to WonderSwan tiles";
const char* const USAGE_LINES[4] = {
    "Usage: tilvex bmpfile <-map|-4col>",
    " <none> : Generate 16 colors chunky gfx data (for wonderswan color)",
    "  -map  : Generate an optimized Map by removing same tiles (h/vflip supported)",
    "  -4col : Generate 4 colors planar gfx data (for wonderswan mono)",
};

const char* const CANT_OPEN_FORMAT = "Can't open '%s'\n";
const char* const CANT_CREATE_FORMAT = "can't create '%s'\n";
const char* const CANT_WRITE_FORMAT = "can't write '%s'\n";
const char* const CANT_READ_FORMAT = "can't read '%s'\n";
const char* const PATH_TOO_LONG_FORMAT = "Path too long (254 characters at most): '%s'\n";
const char* const OVERWRITES_INPUT_FORMAT = "can't create '%s': it is the input bitmap\n";
const char* const TOO_MANY_TILES_FORMAT = "Too many unique tiles for a map (1024 at most) in '%s'\n";

const char* const SIZE_LINES_FORMAT = "Xsize: %u\nYsize: %u\n\n";
const char* const PALETTE_PROGRESS_LINE = "Converting bmp palette...";
const char* const COLOR_PROGRESS_LINE = "Creating tiles from BMP data... Wonderswan Color Mode !";
const char* const MONO_PROGRESS_LINE = "Creating tiles from BMP data... Wonderswan Mono mode !";
const char* const MAP_SUMMARY_FORMAT = "Map created: %d tiles (%d bytes) removed\n";
const char* const DONE_LINE = "done...";

const char* bmp_status_message(bmp_status status)
{
    switch (status) {
    case bmp_ok:
        return "";
    case bmp_too_short:
        return "BMP file is too short to hold its header !";
    case bmp_bad_depth:
        return "BMP must be in 16 colors !";
    case bmp_bad_size:
        return "BMP X and Y size must be a multiple of 8 !";
    case bmp_compressed:
        return "BMP must not be compressed !";
    case bmp_top_down:
        return "BMP rows must be stored bottom-up, not top-down !";
    case bmp_too_large:
        return "BMP X and Y size must be between 0 and 65535 !";
    case bmp_bad_header_size:
        return "BMP information header must be at least 40 bytes !";
    case bmp_truncated:
        return "BMP pixel data is truncated !";
    case bmp_file_too_large:
        return "BMP file must be smaller than 2 GiB !";
    }
    return "BMP header is not supported !";
}
