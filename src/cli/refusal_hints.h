// Detail lines for a refused input: what the file turned out to be and how to
// save one that tilvex takes. The facts are noted while the input is open;
// the line is printed after the refusal's own line on standard output.
#pragma once

#include "bmp/bmp_info.h"
#include "bmp/bmp_sniff.h"
#include "encode/index_census.h"

struct refusal_hint {
    bmp_status status;
    input_facts facts;
    index_census census; // an 8-bit bitmap's: the indices its pixels use
};

void note_refusal(read_window* input, bmp_status status, refusal_hint* hint);

// Prints nothing when there is nothing useful to add.
void print_refusal_hint(const char* path, const refusal_hint* hint);
