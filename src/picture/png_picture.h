// PNG pictures of every colour type and bit depth, behind picture_reader:
// libspng decodes rows in the file's own sample format (png_samples turns
// them into pixels), plain or Adam7-interlaced.
#pragma once

#include "picture/picture_reader.h"

#include <cstdint>

// The file is open in reader->file and starts with the PNG signature.
picture_status open_png_picture(picture_reader* reader);
picture_status read_png_picture_band(picture_reader* reader);
void close_png_picture(picture_reader* reader);
