// The extension is compared byte by byte in ASCII: file systems and the user's
// locale may disagree on other letters, and ".png" has none of those.
#include "view/output_format.h"

#include <cstring>

output_format output_format_of(const char* output_path)
{
    const char extension[] = ".png";
    const size_t extension_length = sizeof extension - 1;
    size_t length = std::strlen(output_path);
    if (length < extension_length) {
        return output_bmp;
    }
    const char* tail = output_path + length - extension_length;
    for (size_t i = 0; i < extension_length; ++i) {
        char c = tail[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != extension[i]) {
            return output_bmp;
        }
    }
    return output_png;
}
