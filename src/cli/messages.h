// Every text the tool prints, in one place.
#pragma once

#include "bmp/bmp_info.h"
#include "png/png_reader.h"

#include <cstddef>
#include <cstdint>

extern const char* const BANNER_LINE;
extern const char* const USAGE_LINES[4];
// tilvex --version: the version, then the licence.
extern const char* const VERSION_LINE;
extern const char* const LICENCE_LINE;

// Formats, each filled with one file name.
extern const char* const CANT_OPEN_FORMAT;
extern const char* const CANT_CREATE_FORMAT;
extern const char* const CANT_WRITE_FORMAT;
extern const char* const CANT_READ_FORMAT;
extern const char* const PATH_TOO_LONG_FORMAT;
extern const char* const OVERWRITES_INPUT_FORMAT;
extern const char* const TOO_MANY_TILES_FORMAT;

extern const char* const SIZE_LINES_FORMAT;
extern const char* const PALETTE_PROGRESS_LINE;
extern const char* const COLOR_PROGRESS_LINE;
extern const char* const MONO_PROGRESS_LINE;
extern const char* const MAP_SUMMARY_FORMAT;
extern const char* const DONE_LINE;

// Where a refused picture's detail lines send the user for recipes.
extern const char* const SEE_PREPARING;
// What the refusal of a picture that tilvex-pack takes says about it.
extern const char* const READ_AS_IT_IS;

// What tilvex-pack does with a picture of `width` x `height` (as stored: a
// negative height is top-down) whose colours are known to fit a palette
// (`colours_fit`: 16 at most in all) or not: READ_AS_IT_IS only when both
// hold, else the clause says what it needs (sides of whole tiles, tiles of
// at most 15 colours besides colour zero). Never says more than is known.
const char* pack_reading(int64_t width, int64_t height, bool colours_fit);

// "crop to W x H or pad to W x H" for a size that is not whole tiles (only
// "pad to" when cropping leaves nothing), into `text` (`size` bytes).
void crop_or_pad_text(int64_t width, int64_t height, char* text, size_t size);

// The line for a header that read_bmp_info refused.
const char* bmp_status_message(bmp_status status);

// The line for a PNG that its reader refused (reader->status), naming what
// was found, into `line` (`size` bytes).
void png_refusal_line(const png_reader* reader, char* line, size_t size);

// The detail line that goes with it, on standard error: what to do.
void png_refusal_detail(const png_reader* reader, const char* path);
