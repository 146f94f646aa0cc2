// Reads a picture through tilvex-pack's picture reader, every band, REPEATS
// times, and prints the best time of one read and the rate over the
// picture's pixels (the floor of tilvex-pack's input; bench/run.sh compares
// tilvex-pack with it and with tilvex -map):
//   picture_read_bench FILE [REPEATS]
#include "picture/picture_reader.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: picture_read_bench FILE [REPEATS]\n");
        return 2;
    }
    const int repeats = argc == 3 ? std::atoi(argv[2]) : 5;
    picture_reader* reader = static_cast<picture_reader*>(std::calloc(1, sizeof(picture_reader)));
    if (reader == nullptr || repeats < 1) {
        return 2;
    }
    double best = 1e30;
    uint64_t checksum = 0;
    picture_facts facts{};
    for (int r = 0; r < repeats; ++r) {
        const auto start = std::chrono::steady_clock::now();
        picture_status status = open_picture(reader, argv[1], &facts);
        checksum = 0;
        for (uint32_t top = 0; status == picture_ok && top < facts.height; top += PICTURE_BAND_ROWS) {
            picture_band band{};
            status = read_picture_band(reader, &band);
            if (status == picture_ok) {
                const size_t pixels = static_cast<size_t>(facts.width) * PICTURE_BAND_ROWS;
                for (size_t i = 0; i < pixels; i += 61) {
                    checksum += band.colors[i];
                }
            }
        }
        close_picture(reader);
        if (status != picture_ok) {
            std::fprintf(stderr, "picture_read_bench: %s %s: %s\n", argv[1], picture_status_words(status), reader->detail);
            return 1;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        best = seconds < best ? seconds : best;
    }
    const double megapixels = static_cast<double>(facts.width) * facts.height / 1e6;
    std::printf("%s: %u x %u %s, best of %d: %.1f ms, %.0f Mpixel/s (checksum %llu)\n", argv[1], facts.width,
                facts.height, facts.kind, repeats, best * 1e3, megapixels / best, static_cast<unsigned long long>(checksum));
    std::free(reader);
    return 0;
}
