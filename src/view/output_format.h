// The kind of picture tilvex-view writes, decided by the output name alone.
#pragma once

enum output_format {
    output_bmp, // a 4-bit bitmap: every name but the one below
    output_png, // an indexed PNG: a name ending in ".png", in any letter case
};

output_format output_format_of(const char* output_path);
