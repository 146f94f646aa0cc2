// LZSA1's exact optimum, by a plain dynamic programme over every offset and
// length, against the encoder: LZSA1 has no repeat offset, so its parse can be
// exact, and any size past the optimum is a fault of the parse or the finder.
#include "compress/compress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// Bytes, after the LZSA1 block-format document: a token per command, the
// literal count's extension, the literals, a one- or two-byte offset and the
// match length's extension; the end is a command whose match length is 0.
size_t literal_bytes(size_t count)
{
    const size_t extension = count < 7 ? 0 : count <= 255 ? 1 : count <= 511 ? 2 : 3;
    return count + extension;
}

size_t match_bytes(size_t offset, size_t length)
{
    const size_t extension = length < 18 ? 0 : length <= 255 ? 1 : length <= 511 ? 2 : 3;
    return 1 + (offset <= 256 ? 1 : 2) + extension;
}

constexpr size_t END_BYTES = 1 + 1 + 3; // token, offset byte, 238 and a 16-bit zero

size_t optimum(const std::vector<uint8_t>& input)
{
    const size_t size = input.size();
    const size_t none = SIZE_MAX / 2;
    std::vector<size_t> after(size + 1, none); // cheapest to here with a command just ended
    after[0] = 0;
    size_t best_end = none;
    for (size_t position = 0; position <= size; ++position) {
        size_t open = none; // cheapest to here with the literals since the last command
        for (size_t start = 0; start <= position; ++start) {
            if (after[start] != none) {
                open = std::min(open, after[start] + literal_bytes(position - start));
            }
        }
        if (position == size) {
            best_end = open + END_BYTES;
            break;
        }
        // Each length's nearest offset, the cheapest for it.
        size_t reached = 2;
        for (size_t offset = 1; offset <= position; ++offset) {
            size_t length = 0;
            while (position + length < size && input[position + length] == input[position - offset + length]) {
                ++length;
            }
            for (size_t take = reached + 1; take <= length; ++take) {
                after[position + take] = std::min(after[position + take], open + match_bytes(offset, take));
            }
            reached = std::max(reached, length);
        }
    }
    return best_end;
}

size_t encoded_size(const std::vector<uint8_t>& input)
{
    std::vector<uint8_t> stream(compress_output_bound(input.size()));
    std::vector<unsigned char> workspace(compress_workspace_bytes(input.size()));
    const compress_result result = compress_bytes(compress_format::lzsa1, input.data(), input.size(), stream.data(),
                                                  stream.size(), workspace.data(), workspace.size());
    EXPECT_EQ(result.status, compress_status::ok);
    return result.size;
}

// A sparse level map: 16-bit entries, mostly zero, rows of 64 bytes that
// repeat with a few tiles changed.
std::vector<uint8_t> sparse_map(uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> map(1536, 0);
    for (size_t entry = 0; entry < map.size(); entry += 2) {
        if (entry >= 64 && random() % 4 != 0) {
            map[entry] = map[entry - 64];
            map[entry + 1] = map[entry - 63];
        } else if (random() % 6 == 0) {
            map[entry] = static_cast<uint8_t>(1 + random() % 20);
            map[entry + 1] = static_cast<uint8_t>(random() % 2);
        }
    }
    return map;
}

// Tile art: 32-byte tiles of few colours, some repeated whole or in part.
std::vector<uint8_t> tile_art(uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> art;
    while (art.size() < 1600) {
        const size_t tiles = art.size() / 32;
        if (tiles > 0 && random() % 3 == 0) {
            const size_t from = 32 * (random() % tiles);
            const size_t keep = 8 + random() % 25;
            for (size_t i = 0; i < 32; ++i) {
                art.push_back(i < keep ? art[from + i] : static_cast<uint8_t>(random() % 4 * 0x11));
            }
        } else {
            for (size_t i = 0; i < 32; ++i) {
                art.push_back(static_cast<uint8_t>((random() % 3) * 0x10 + random() % 3));
            }
        }
    }
    return art;
}

TEST(lzsa1_optimum, the_encoder_reaches_the_exact_optimum)
{
    for (uint32_t seed = 1; seed <= 4; ++seed) {
        const std::vector<uint8_t> map = sparse_map(seed);
        EXPECT_EQ(encoded_size(map), optimum(map)) << "sparse map, seed " << seed;
        const std::vector<uint8_t> art = tile_art(seed);
        EXPECT_EQ(encoded_size(art), optimum(art)) << "tile art, seed " << seed;
    }
}

} // namespace
