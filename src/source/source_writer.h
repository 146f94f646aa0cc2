// The C and assembler files of named byte arrays, and the C header that
// declares them, for the Wonderful toolchain (the WonderSwan's C toolchain)
// or for the host.
//
// Wonderful (the default), as its asset step (wf-process, over its bin2c)
// writes them: each array `const uint8_t __wf_rom NAME[N]`, in the
// console's ROM (`__wf_rom` is the toolchain's far ROM qualifier, from
// <wonderful.h>), aligned to 2 bytes, and `#define NAME_size (N)` beside
// its declaration (arrays over 32,767 bytes are declared `NAME[]`). The
// assembler puts each array in a section of its own, `.farrodata.a.NAME`,
// the toolchain's far read-only data. A bank puts each in `.rom0.a.NAME`,
// `.rom1.a.NAME` or `.romL.a.NAME`, the sections the toolchain's linker
// places in ROM bank 0, 1 or the linear banks, and the header adds
// `#define NAME_bank` from the linker's `__bank_NAME`. <wonderful.h> is
// included when the compiler is the toolchain's (`__ia16__`); elsewhere
// `__wf_rom` is defined empty, so that the files build with a host compiler
// for tests and tools.
//
// Host: plain `const uint8_t NAME[N]` arrays, `.section .rodata`, and
// <stdint.h> alone.
//
// No file name is written into either file: only C names, numbers and
// fixed words, so that every file name gives files that build.
#pragma once

#include "source/byte_sink.h"

#include <cstdint>

enum source_target { target_wonderful, target_host };

// An array's name is BASE_WORD.
struct source_array {
    const char* base;
    const char* word;
    int64_t size;
    void (*emit)(const void* context, byte_sink* sink); // writes exactly `size` bytes
    const void* context;
};

// `#define BASE_WORD VALUE`; VALUE is C text made by the program (a number
// or a string of fixed words).
struct source_define {
    const char* base;
    const char* word;
    char value[48];
};

struct source_file {
    sink_form form; // sink_c or sink_asm
    source_target target;
    char bank;           // 0: none; '0', '1' or 'L'
    const char* made_by; // the first comment's words: the program, its version and options, no file name
    const char* guard;   // a C name: the header's include guard is made of it
    const source_array* arrays;
    int32_t array_count;
    const source_define* defines;
    int32_t define_count;
};

// The most bytes an array in the console's ROM can hold: one 64 KiB segment
// (the toolchain's size_t has 16 bits).
constexpr int64_t SOURCE_ROM_ARRAY_MOST_BYTES = 65535;

// The .c or .s file: every array with its bytes.
void write_source_data(const source_file* file, write_stream* stream);

// The .h file: the defines, then each array's size and declaration.
void write_source_header(const source_file* file, write_stream* stream);
