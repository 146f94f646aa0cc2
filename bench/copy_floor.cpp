// The I/O floor of a converter that reads its input with read() and writes
// as many bytes: copies a file in 256 KiB pieces through one buffer, the way
// tilvex's streams move bytes, with no work in between. cp can go below it
// (it copies inside the kernel), so this is what bounds tilvex from below.
//
//   copy_floor IN OUT
#include <cstdio>

namespace {

unsigned char buffer[256 * 1024];

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: copy_floor IN OUT\n");
        return 2;
    }
    std::FILE* in = std::fopen(argv[1], "rb");
    std::FILE* out = in != nullptr ? std::fopen(argv[2], "wb") : nullptr;
    if (out == nullptr) {
        std::fprintf(stderr, "can't open %s or create %s\n", argv[1], argv[2]);
        return 1;
    }
    std::setvbuf(in, nullptr, _IONBF, 0);
    std::setvbuf(out, nullptr, _IONBF, 0);
    size_t got;
    bool written = true;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
        written = written && std::fwrite(buffer, 1, got, out) == got;
    }
    std::fclose(in);
    return std::fclose(out) == 0 && written ? 0 : 1;
}
