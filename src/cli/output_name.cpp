// Output name derivation.
#include "cli/output_name.h"

#include <cstring>

bool build_output_name(const char* input_path, const char* suffix, char* name)
{
    name[0] = '\0';
    // The limit is the name's, not the path's: a long path whose first "."
    // comes early gives a short name.
    size_t path_length = std::strlen(input_path);
    const char* first_dot = std::strchr(input_path, '.');
    size_t kept = first_dot != nullptr ? static_cast<size_t>(first_dot - input_path) + 1 : path_length;
    size_t name_length = kept + (first_dot != nullptr ? 0 : 1) + std::strlen(suffix);
    if (name_length > OUTPUT_NAME_SIZE - 1) {
        return false;
    }
    std::memcpy(name, input_path, kept);
    if (first_dot == nullptr) {
        name[kept++] = '.';
    }
    std::strcpy(name + kept, suffix);
    return true;
}
