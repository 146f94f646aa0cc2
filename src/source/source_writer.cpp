// The text of the generated files, one array at a time, in the order given.
#include "source/source_writer.h"

namespace {

// Arrays past this size are declared without their size, as the toolchain's
// asset step declares them (its int has 16 bits).
constexpr int64_t DECLARED_SIZE_MOST = 32767;

bool wonderful(const source_file* file)
{
    return file->target == target_wonderful;
}

// What lets a file name __wf_rom on either compiler.
void write_rom_qualifier(write_stream* stream)
{
    // The #ifndef keeps the toolchain's own definition, and lets several generated headers, each
    // carrying these lines, be included together.
    write_text(stream, "#if defined(__ia16__)\n#include <wonderful.h>\n#endif\n"
                       "#ifndef __wf_rom\n#define __wf_rom\n#endif\n");
}

void open_c_array(const source_file* file, const source_array* array, write_stream* stream)
{
    // The host form ignores the bank.
    if (!wonderful(file)) {
        write_textf(stream, "\nconst uint8_t %s_%s[%lld] = {\n", array->base, array->word,
                    static_cast<long long>(array->size));
        return;
    }
    // The declaration is left open here: the bank's section attribute may follow, and both ways
    // end in the " = {" below.
    write_textf(stream, "\nconst uint8_t __wf_rom %s_%s[%lld] __attribute__((aligned(2)))", array->base, array->word,
                static_cast<long long>(array->size));
    if (file->bank != 0) {
        // Only the toolchain's linker knows these sections.
        write_textf(stream, "\n#ifdef __WONDERFUL__\n    __attribute__((section(\".rom%c.a.%s_%s\")))\n#endif\n   ",
                    file->bank, array->base, array->word);
    }
    write_text(stream, " = {\n");
}

void open_asm_array(const source_file* file, const source_array* array, write_stream* stream)
{
    // A section name holds the array's own name, so each array gets its own: bank '0' with level
    // and tiles gives .rom0.a.level_tiles.
    if (!wonderful(file)) {
        write_text(stream, "\n    .section .rodata\n");
    } else if (file->bank != 0) {
        write_textf(stream, "\n    .section .rom%c.a.%s_%s, \"a\"\n", file->bank, array->base, array->word);
    } else {
        write_textf(stream, "\n    .section .farrodata.a.%s_%s, \"a\"\n", array->base, array->word);
    }
    // The alignment matches the aligned(2) of the C form, and .global lets the header's extern
    // declaration find the label.
    write_textf(stream, "    .balign 2\n    .global %s_%s\n%s_%s:\n", array->base, array->word, array->base,
                array->word);
}

} // namespace

void write_source_data(const source_file* file, write_stream* stream)
{
    // Both C and the GNU assembler take this comment form, so one line serves either file.
    write_textf(stream, "/* Made by %s. */\n", file->made_by);
    if (file->form == sink_c) {
        write_text(stream, "#include <stdint.h>\n");
        if (wonderful(file)) {
            write_rom_qualifier(stream);
        }
    }
    byte_sink sink{stream, file->form, 0};
    for (int32_t n = 0; n < file->array_count; ++n) {
        const source_array* array = &file->arrays[n];
        if (file->form == sink_c) {
            open_c_array(file, array, stream);
        } else {
            open_asm_array(file, array, stream);
        }
        sink.column = 0;
        // The bytes are not counted here: emit must write exactly array->size of them, because the
        // C declaration and the header's _size are printed from that field.
        array->emit(array->context, &sink);
        // The last line is often partly filled; ending it puts the closing brace on a line of its
        // own.
        sink_end_line(&sink);
        if (file->form == sink_c) {
            write_text(stream, "};\n");
        }
    }
}

void write_source_header(const source_file* file, write_stream* stream)
{
    write_textf(stream, "/* Made by %s. */\n", file->made_by);
    // <stddef.h> is there for the size_t in the _bank defines.
    write_textf(stream, "#ifndef %s_H_TILVEX\n#define %s_H_TILVEX\n\n#include <stddef.h>\n#include <stdint.h>\n",
                file->guard, file->guard);
    if (wonderful(file)) {
        write_rom_qualifier(stream);
    }
    write_text(stream, "\n");
    for (int32_t n = 0; n < file->define_count; ++n) {
        const source_define* define = &file->defines[n];
        write_textf(stream, "#define %s_%s %s\n", define->base, define->word, define->value);
    }
    write_text(stream, "\n#ifdef __cplusplus\nextern \"C\" {\n#endif\n");
    const char* qualifier = wonderful(file) ? "__wf_rom " : "";
    for (int32_t n = 0; n < file->array_count; ++n) {
        const source_array* array = &file->arrays[n];
        const char* base = array->base;
        const char* word = array->word;
        write_textf(stream, "\n#define %s_%s_size (%lld)\n", base, word, static_cast<long long>(array->size));
        // An array of 32767 bytes still shows its size and one of 32768 does not. sizeof cannot be
        // used on the latter, but its _size define is written either way.
        if (array->size > DECLARED_SIZE_MOST && wonderful(file)) {
            write_textf(stream, "extern const uint8_t %s%s_%s[];\n", qualifier, base, word);
        } else {
            write_textf(stream, "extern const uint8_t %s%s_%s[%lld];\n", qualifier, base, word,
                        static_cast<long long>(array->size));
        }
        // The bank is carried by the symbol's address, not by anything stored there, so the define
        // takes the address and casts it to size_t. The test matches the one that picks the bank
        // sections in the data file, so both files must be written from the same target and bank.
        if (wonderful(file) && file->bank != 0) {
            write_textf(stream, "extern const void *__bank_%s_%s;\n#define %s_%s_bank ((size_t) &__bank_%s_%s)\n", base,
                        word, base, word, base, word);
        }
    }
    write_text(stream, "\n#ifdef __cplusplus\n}\n#endif\n\n#endif\n");
}
