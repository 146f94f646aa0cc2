// The colour indices an uncompressed 8-bit bitmap's pixels use, read from the
// rows where its header says they start: what the refusal of an 8-bit
// bitmap reports instead of the header's colours-used field.
#pragma once

#include "bmp/bmp_sniff.h"
#include "encode/index_census.h"
#include "platform/read_window.h"

// Counts every pixel of the rows (bottom-up or top-down alike: the order
// does not matter), each row padded to 4 bytes as the format stores it and
// its padding left out. census->counted stays false for a compressed file, a
// row wider than the window, rows said to start inside the headers, or rows
// the file does not hold in full.
void count_bmp8_indices(read_window* input, const input_facts* facts, index_census* census);
