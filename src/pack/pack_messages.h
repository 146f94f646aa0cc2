// Every text tilvex-pack prints: the usage text, the version line and the
// summary on standard output; refusals and notes on standard error, each
// line starting "tilvex-pack: ".
#pragma once

#include "pack/pack_options.h"

#include <cstdint>

// A refused run ends with this exit status.
constexpr int PACK_FAILED = 1;

void print_pack_usage();
void print_pack_version();

// One "tilvex-pack: " line on standard error. Returns PACK_FAILED, so that a
// refusal reads `return pack_refuse(...)`.
int pack_refuse(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// The same line for a step that stops the run: returns false.
bool refused(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// The same line for a note on a run that goes on.
void pack_note(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// --reduce first tries the palette step on the pictures as they are: its
// refusals and their notes are then not printed (a refusal there means
// "reduce").
void hold_back_refusals(bool held);

int report_pack_option_fault(const pack_option_result* fault, const pack_options* options);

// A 12-bit colour as the summary and the messages write it: 0x0RGB.
struct colour_text {
    char text[8];
};
colour_text describe_colour(uint16_t colour);
