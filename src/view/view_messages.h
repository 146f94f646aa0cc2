// Every text tilvex-view prints: the usage text and version line on standard
// output, and the one error line of a failed run on standard error.
#pragma once

#include "view/view_inputs.h"
#include "view/view_options.h"

#include <cstdint>

// A failed run ends with this exit status.
constexpr int VIEW_FAILED = 1;

void print_usage();
void print_version();

void report_option_fault(const option_result* fault);
void report_input_fault(const input_check* fault, const view_options* options);
void report_too_large(int64_t width, int64_t height);
void report_bitmap_too_large(int64_t width, int64_t height);
// An empty map or graphics file: no picture of 0 rows is written, of either
// kind (`png`: the picture asked for is a PNG, else a bitmap).
void report_without_rows(int64_t width, bool png);
void report_output_is_input(const char* output_path, const char* input_role);
void report_cant_create(const char* output_path);
void report_cant_write(const char* output_path);
void report_cant_open(const char* input_path); // with the system's reason
void report_cant_read(const char* input_path);
// A sprite view's fault (--sprites): one "tilvex-view: " line.
void report_sprite_fault(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
// The output is in place, but the earlier file's hidden copy stays (`warning`).
void report_left_copy(const char* output_path, const char* warning);
