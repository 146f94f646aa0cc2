// Symbols: bytes made identifier characters one by one, so that a name's
// length and order stay as in the file name.
#include "source/symbol_name.h"

#include <cstring>

namespace {

bool is_letter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_identifier_byte(char c)
{
    return is_letter(c) || (c >= '0' && c <= '9') || c == '_';
}

// The name after the last separator: '/', and on Windows '\\' too (a POSIX
// file name may hold '\\', which is then part of the name).
const char* file_name_of(const char* path)
{
    const char* start = path;
    for (const char* c = path; *c != '\0'; ++c) {
#if defined(_WIN32)
        const bool separator = *c == '/' || *c == '\\';
#else
        const bool separator = *c == '/';
#endif
        if (separator) {
            start = c + 1;
        }
    }
    return start;
}

// `count` bytes of `text` made identifier bytes, appended at `used`.
bool append_part(char* name, size_t used, const char* text, size_t count)
{
    if (used + count + 1 > static_cast<size_t>(SYMBOL_BYTES)) {
        return false;
    }
    for (size_t i = 0; i < count; ++i) {
        name[used + i] = is_identifier_byte(text[i]) ? text[i] : '_';
    }
    name[used + count] = '\0';
    return true;
}

} // namespace

void symbol_from_file_name(const char* path, bool cut_extension, char* symbol)
{
    const char* name = file_name_of(path);
    size_t length = std::strlen(name);
    if (cut_extension) {
        const char* dot = std::strrchr(name, '.');
        if (dot != nullptr && dot > name) {
            length = static_cast<size_t>(dot - name);
        }
    }
    size_t used = 0;
    if (length == 0 || !(is_letter(name[0]) || name[0] == '_')) {
        symbol[used++] = '_';
    }
    // A file name is at most 255 bytes: it always fits.
    append_part(symbol, used, name, length);
}

const char* symbol_fault(const char* text)
{
    if (*text == '\0') {
        return text;
    }
    if (!(is_letter(text[0]) || text[0] == '_')) {
        return text;
    }
    for (const char* c = text; *c != '\0'; ++c) {
        if (!is_identifier_byte(*c)) {
            return c;
        }
    }
    return nullptr;
}

bool join_symbol(char* name, const char* base, const char* part)
{
    const size_t used = std::strlen(base);
    if (used + 2 > static_cast<size_t>(SYMBOL_BYTES)) {
        return false;
    }
    std::memmove(name, base, used);
    name[used] = '_';
    return append_part(name, used + 1, part, std::strlen(part));
}
