// Each format's encoder: its exact costs for the optimal parse and its writer.
// Called by compress_bytes() with the input checked and the workspace laid out.
#pragma once

#include "compress/compress.h"
#include "compress/optimal_parse.h"

compress_result zx0_encode(bool classic, const uint8_t* input, size_t size, uint8_t* output,
                           parse_workspace& workspace);
compress_result lzsa1_encode(const uint8_t* input, size_t size, uint8_t* output, parse_workspace& workspace);
compress_result lzsa2_encode(const uint8_t* input, size_t size, uint8_t* output, parse_workspace& workspace);
compress_result aplib_encode(const uint8_t* input, size_t size, uint8_t* output, parse_workspace& workspace);
