// The .spr and .anim writers against decoders written apart from them (the
// layout read field by field from the bytes), and the worked examples of
// docs/FORMATS.md byte for byte.
#include "sprites/anim_file.h"
#include "sprites/spr_file.h"
#include "sprites/sprite_frame.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

namespace {

// One sprite entry as read back from the bytes. The member order matters, because decode_spr and
// the seeded test fill it by position: y comes before x as in the file, whereas the spr_sprite
// initialisers put x first.
struct decoded_entry {
    int tile, palette, flip_x, flip_y, front, window;
    int y, x;
    bool operator==(const decoded_entry& o) const
    {
        return tile == o.tile && palette == o.palette && flip_x == o.flip_x && flip_y == o.flip_y &&
               front == o.front && window == o.window && y == o.y && x == o.x;
    }
};

// Little-endian, so 0x06 0x00 gives 6. The checked at() turns an offset past the end into an
// exception, which fails the test instead of reading stray memory.
int read_u16(const std::vector<uint8_t>& bytes, size_t at)
{
    return bytes.at(at) | (bytes.at(at + 1) << 8);
}

// Frames of a .spr file, mirrored ones after the others, read from the
// offsets (the header's size tells whether mirrored offsets follow).
std::vector<std::vector<decoded_entry>> decode_spr(const std::vector<uint8_t>& bytes, bool* mirrored,
                                                   std::vector<int>* offsets)
{
    const int frames = read_u16(bytes, 0);
    // The first record follows the offset table directly, so its offset gives the table's length.
    // With 2 frames it is 6 when there are only plain offsets (2 + 2 * 2) and 10 when mirrored
    // ones follow (2 + 4 * 2). A file of no frames has no offset to read, hence the test on
    // frames.
    const int first = frames > 0 ? read_u16(bytes, 2) : 2;
    *mirrored = frames > 0 && first == 2 + 4 * frames;
    const int count = *mirrored ? 2 * frames : frames;
    std::vector<std::vector<decoded_entry>> result;
    for (int f = 0; f < count; ++f) {
        const int offset = read_u16(bytes, 2 + 2 * static_cast<size_t>(f));
        offsets->push_back(offset);
        // A record is one count byte followed by 4 bytes an entry: a 16-bit attribute word, then
        // y, then x.
        const int n = bytes.at(offset);
        std::vector<decoded_entry> entries;
        for (int i = 0; i < n; ++i) {
            const size_t at = static_cast<size_t>(offset) + 1 + 4 * static_cast<size_t>(i);
            const int attr = read_u16(bytes, at);
            // The attribute word holds the tile in bits 0-8, the palette less 8 in bits 9-11,
            // window in bit 12, front in bit 13, flip x in bit 14 and flip y in bit 15. 0x4200 is
            // thus tile 0, palette 9, flipped in x. The int8_t casts restore the sign of the
            // position: 0xF8 is -8.
            entries.push_back(decoded_entry{attr & 511, 8 + ((attr >> 9) & 7), (attr >> 14) & 1, (attr >> 15) & 1,
                                            (attr >> 13) & 1, (attr >> 12) & 1,
                                            static_cast<int8_t>(bytes.at(at + 2)), static_cast<int8_t>(bytes.at(at + 3))});
        }
        result.push_back(entries);
    }
    return result;
}

// Gives the writer the largest buffer a file can need and cuts it to the reported size. The check
// is EXPECT and not ASSERT because a fatal assertion cannot be used in a function that returns a
// value.
std::vector<uint8_t> finish(const spr_writer& writer)
{
    std::vector<uint8_t> bytes(SPR_MOST_BYTES);
    int32_t size = 0;
    EXPECT_TRUE(finish_spr(&writer, bytes.data(), SPR_MOST_BYTES, &size));
    bytes.resize(static_cast<size_t>(size));
    return bytes;
}

TEST(spr_file, the_worked_example_byte_for_byte)
{
    // Two frames: a 16 x 8 frame with its pivot at (8, 8) made of tile 0
    // (palette 8) and tile 0 flipped (palette 9); and the same again.
    std::unique_ptr<spr_writer> writer(new spr_writer);
    start_spr(writer.get(), false, false);
    const spr_sprite frame[] = {{-8, -8, 0, 8, 0}, {0, -8, 0, 9, SPRITE_FLIP_X}};
    int32_t fault = 0;
    ASSERT_EQ(add_spr_frame(writer.get(), frame, 2, &fault), SPR_DONE);
    ASSERT_EQ(add_spr_frame(writer.get(), frame, 2, &fault), SPR_DONE);
    // Two frames whose offsets both point at byte 6, as the second equals the first and shares its
    // record. The record has 2 entries: attribute 0x0000 at y -8, x -8, and 0x4200 at y -8, x 0.
    const std::vector<uint8_t> expected = {0x02, 0x00, 0x06, 0x00, 0x06, 0x00, 0x02, 0x00, 0x00, 0xF8,
                                           0xF8, 0x00, 0x42, 0xF8, 0x00};
    EXPECT_EQ(finish(*writer), expected);

    // With --mirrored and --front: frames 2 and 3 mirrored about the pivot.
    start_spr(writer.get(), true, true);
    ASSERT_EQ(add_spr_frame(writer.get(), frame, 2, &fault), SPR_DONE);
    ASSERT_EQ(add_spr_frame(writer.get(), frame, 2, &fault), SPR_DONE);
    // Four offsets now, so the records start at byte 10; each takes 1 + 2 * 4 = 9 bytes, which
    // puts the mirrored one at 19 (0x13). Front adds 0x2000 to each attribute. In the mirrored
    // record the palette 9 sprite moves from x 0 to -8 and loses its flip, while the palette 8
    // sprite moves to 0 and gains one.
    const std::vector<uint8_t> mirrored = {0x02, 0x00, 0x0A, 0x00, 0x0A, 0x00, 0x13, 0x00, 0x13, 0x00,
                                           0x02, 0x00, 0x20, 0xF8, 0xF8, 0x00, 0x62, 0xF8, 0x00,
                                           0x02, 0x00, 0x22, 0xF8, 0xF8, 0x00, 0x60, 0xF8, 0x00};
    EXPECT_EQ(finish(*writer), mirrored);
}

TEST(spr_file, seeded_frames_read_back_with_equal_ones_shared)
{
    // A fixed seed makes a failure repeatable, since the standard defines the sequence of mt19937.
    std::mt19937 random(28);
    for (const bool mirrored : {false, true}) {
        std::unique_ptr<spr_writer> writer(new spr_writer);
        start_spr(writer.get(), mirrored, false);
        std::vector<std::vector<spr_sprite>> frames;
        for (int f = 0; f < 60; ++f) {
            // About a quarter of the frames repeat an earlier one, so that the sharing of records
            // is really exercised.
            if (f > 0 && random() % 4 == 0) {
                frames.push_back(frames[random() % frames.size()]); // a repeated frame
            } else {
                // From 0 to 19 sprites, so empty frames are covered too.
                std::vector<spr_sprite> sprites(random() % 20);
                for (spr_sprite& sprite : sprites) {
                    // x stays within -100 to 99 because its mirrored value, -8 - x, must also fit
                    // a signed byte: it runs from -107 to 92. y is not changed by mirroring and
                    // can use the full -128 to 127. The braces also fix the order of the random()
                    // calls, which plain function arguments would not.
                    sprite = spr_sprite{static_cast<int32_t>(random() % 200) - 100, static_cast<int32_t>(random() % 256) - 128,
                                        static_cast<int32_t>(random() % 512), 8 + static_cast<int32_t>(random() % 8),
                                        static_cast<uint8_t>(random() % 4)};
                }
                frames.push_back(sprites);
            }
            int32_t fault = 0;
            ASSERT_EQ(add_spr_frame(writer.get(), frames.back().data(), static_cast<int32_t>(frames.back().size()), &fault),
                      SPR_DONE);
        }
        bool found_mirrored = false;
        std::vector<int> offsets;
        const auto decoded = decode_spr(finish(*writer), &found_mirrored, &offsets);
        EXPECT_EQ(found_mirrored, mirrored);
        // Fatal on a mismatch, because the loops below index decoded by frame number.
        ASSERT_EQ(decoded.size(), frames.size() * (mirrored ? 2 : 1));
        for (size_t f = 0; f < frames.size(); ++f) {
            ASSERT_EQ(decoded[f].size(), frames[f].size());
            for (size_t i = 0; i < frames[f].size(); ++i) {
                const spr_sprite& s = frames[f][i];
                // Bit 0 of flip is the x flip and bit 1 the y flip. Front and window are expected
                // clear, as the writer was started without front.
                EXPECT_EQ(decoded[f][i], (decoded_entry{s.tile, s.palette, s.flip & 1, (s.flip >> 1) & 1, 0, 0, s.y, s.x}));
            }
            for (size_t g = 0; g < f; ++g) {
                // Equal frames share a record; different ones do not.
                EXPECT_EQ(offsets[f] == offsets[g], frames[f].size() == frames[g].size() && decoded[f] == decoded[g]);
            }
            if (mirrored) {
                // Every pixel x from the pivot at -1 - x: the sprites' set, flipped.
                const auto& copy = decoded[frames.size() + f];
                ASSERT_EQ(copy.size(), frames[f].size());
                for (const spr_sprite& s : frames[f]) {
                    // A sprite covers x to x + 7, and its rightmost pixel becomes the leftmost: -1
                    // - (x + 7) = -8 - x. The x flip is toggled, the y flip kept.
                    const decoded_entry want{s.tile, s.palette, (s.flip & 1) ^ 1, (s.flip >> 1) & 1, 0, 0, s.y, -8 - s.x};
                    // Searched for at any position, as the mirrored record need not list its
                    // sprites in the source's order.
                    bool seen = false;
                    for (const decoded_entry& e : copy) {
                        seen = seen || e == want;
                    }
                    EXPECT_TRUE(seen);
                }
            }
        }
    }
}

TEST(spr_file, refusals_name_the_sprite)
{
    std::unique_ptr<spr_writer> writer(new spr_writer);
    // Each case pairs a sprite with the writer's mirrored setting and the status it must give,
    // with values on both sides of the limits.
    const struct {
        spr_sprite sprite;
        bool mirrored;
        spr_status status;
    } cases[] = {
        {{-129, 0, 1, 8, 0}, false, SPR_OFFSET_OUTSIDE},
        {{0, 128, 1, 8, 0}, false, SPR_OFFSET_OUTSIDE},
        {{127, -128, 1, 8, 0}, false, SPR_DONE},
        {{121, 0, 1, 8, 0}, true, SPR_OFFSET_OUTSIDE}, // mirrored to -129
        {{120, 0, 1, 8, 0}, true, SPR_DONE},
        {{0, 0, 512, 8, 0}, false, SPR_TILE_OUTSIDE},
        {{0, 0, 511, 7, 0}, false, SPR_PALETTE_OUTSIDE},
        {{0, 0, 511, 16, 0}, false, SPR_PALETTE_OUTSIDE},
    };
    for (const auto& c : cases) {
        start_spr(writer.get(), c.mirrored, false);
        // The sprite under test comes second, behind a valid one, so a correct fault index is 1
        // and cannot be confused with a default of 0.
        const spr_sprite sprites[] = {{0, 0, 0, 8, 0}, c.sprite};
        int32_t fault = -1;
        EXPECT_EQ(add_spr_frame(writer.get(), sprites, 2, &fault), c.status);
        if (c.status != SPR_DONE) {
            EXPECT_EQ(fault, 1);
            // A refused frame leaves nothing behind, even though its first sprite was good. The
            // count is 0 also after an accepted case because start_spr begins afresh.
            EXPECT_EQ(writer->frame_count, 0);
        }
    }
}

// An animation's steps read back: frame and duration each.
struct decoded_anim {
    int loop;
    std::vector<std::pair<int, int>> steps;
};

std::vector<decoded_anim> decode_anim(const std::vector<uint8_t>& bytes)
{
    std::vector<decoded_anim> result;
    const int count = read_u16(bytes, 0);
    for (int a = 0; a < count; ++a) {
        // Each offset leads to a record of a step count, a loop byte and then 3 bytes a step: a
        // 16-bit frame number and a duration of one byte.
        const size_t offset = static_cast<size_t>(read_u16(bytes, 2 + 2 * static_cast<size_t>(a)));
        decoded_anim anim{bytes.at(offset + 1), {}};
        for (int s = 0; s < bytes.at(offset); ++s) {
            const size_t at = offset + 2 + 3 * static_cast<size_t>(s);
            anim.steps.emplace_back(read_u16(bytes, at), bytes.at(at + 2));
        }
        result.push_back(anim);
    }
    return result;
}

TEST(anim_file, console_frames_at_75_47_a_second)
{
    const struct {
        int64_t ms;
        int32_t frames;
    } cases[] = {{0, 1}, {6, 1}, {100, 8}, {66, 5}, {1000, 75}, {3379, 255}, {3380, 255}, {5000, 377}, {20, 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(anim_console_frames(c.ms), c.frames) << c.ms << " ms";
    }
}

TEST(anim_file, directions_repeats_and_long_durations_as_steps)
{
    std::vector<int32_t> durations(12, 100); // 8 console frames each
    // A step's duration is one byte, so this frame must be split over two steps that show the same
    // picture.
    durations[10] = 5000;                    // 377: 255 + 122
    std::unique_ptr<anim_writer> writer(new anim_writer);
    start_anim(writer.get());
    // First frame, last frame, direction, repeat count. A count of 0 writes one pass with loop
    // byte 0; the counts 2 and 3 are written out as that many passes with loop byte 255.
    const anim_tag tags[] = {
        {8, 10, ANIM_FORWARD, 0},
        {8, 10, ANIM_REVERSE, 0},
        {8, 10, ANIM_PINGPONG, 0},
        {8, 10, ANIM_PINGPONG_REVERSE, 0},
        {0, 1, ANIM_FORWARD, 2},
        {0, 2, ANIM_PINGPONG, 3},
        {4, 4, ANIM_PINGPONG, 0},
    };
    for (const anim_tag& tag : tags) {
        int32_t steps = 0;
        ASSERT_EQ(add_anim_tag(writer.get(), &tag, durations.data(), &steps), ANIM_DONE);
    }
    std::vector<uint8_t> bytes(ANIM_MOST_BYTES);
    int32_t size = 0;
    ASSERT_TRUE(finish_anim(writer.get(), bytes.data(), ANIM_MOST_BYTES, &size));
    bytes.resize(static_cast<size_t>(size));
    const auto anims = decode_anim(bytes);
    ASSERT_EQ(anims.size(), 7u);
    using steps = std::vector<std::pair<int, int>>;
    EXPECT_EQ(anims[0].loop, 0);
    EXPECT_EQ(anims[0].steps, (steps{{8, 8}, {9, 8}, {10, 255}, {10, 122}}));
    EXPECT_EQ(anims[1].steps, (steps{{10, 255}, {10, 122}, {9, 8}, {8, 8}}));
    // The way back leaves out both end frames: 10 has just been shown, and 8 comes again when the
    // loop restarts.
    EXPECT_EQ(anims[2].steps, (steps{{8, 8}, {9, 8}, {10, 255}, {10, 122}, {9, 8}}));
    EXPECT_EQ(anims[3].steps, (steps{{10, 255}, {10, 122}, {9, 8}, {8, 8}, {9, 8}}));
    EXPECT_EQ(anims[4].loop, 255);
    EXPECT_EQ(anims[4].steps, (steps{{0, 8}, {1, 8}, {0, 8}, {1, 8}}));
    EXPECT_EQ(anims[5].loop, 255);
    // Three passes, 0-1-2, 2-1-0 and 0-1-2, with each turning frame written once: 3 + 2 + 2 = 7
    // steps.
    EXPECT_EQ(anims[5].steps, (steps{{0, 8}, {1, 8}, {2, 8}, {1, 8}, {0, 8}, {1, 8}, {2, 8}}));
    // Ping-pong over a single frame has nothing to go back through, so one step remains.
    EXPECT_EQ(anims[6].steps, (steps{{4, 8}}));
}

TEST(anim_file, more_than_255_steps_is_refused)
{
    std::vector<int32_t> durations(200, 100);
    std::unique_ptr<anim_writer> writer(new anim_writer);
    start_anim(writer.get());
    const anim_tag tag{0, 127, ANIM_FORWARD, 2}; // 256 steps
    int32_t steps = 0;
    EXPECT_EQ(add_anim_tag(writer.get(), &tag, durations.data(), &steps), ANIM_TOO_MANY_STEPS);
    // The needed number of steps is reported on refusal too: 128 frames twice.
    EXPECT_EQ(steps, 256);
    EXPECT_EQ(writer->tag_count, 0);
    const anim_tag fits{0, 126, ANIM_FORWARD, 2}; // 254 steps
    // The same writer goes on without a restart, which shows that the refused tag did not spoil
    // it.
    EXPECT_EQ(add_anim_tag(writer.get(), &fits, durations.data(), &steps), ANIM_DONE);
    EXPECT_EQ(steps, 254);
}

TEST(anim_file, the_worked_example_byte_for_byte)
{
    // Tags "walk" (frames 0-2, ping-pong, 100 ms each) and "hit" (frame 3,
    // 200 ms, played once).
    const std::vector<int32_t> durations = {100, 100, 100, 200};
    std::unique_ptr<anim_writer> writer(new anim_writer);
    start_anim(writer.get());
    const anim_tag walk{0, 2, ANIM_PINGPONG, 0};
    const anim_tag hit{3, 3, ANIM_FORWARD, 1};
    int32_t steps = 0;
    ASSERT_EQ(add_anim_tag(writer.get(), &walk, durations.data(), &steps), ANIM_DONE);
    ASSERT_EQ(add_anim_tag(writer.get(), &hit, durations.data(), &steps), ANIM_DONE);
    std::vector<uint8_t> bytes(ANIM_MOST_BYTES);
    int32_t size = 0;
    ASSERT_TRUE(finish_anim(writer.get(), bytes.data(), ANIM_MOST_BYTES, &size));
    bytes.resize(static_cast<size_t>(size));
    // Offsets 6 and 20 (0x14). "walk" has 4 steps, loop byte 0 and frames 0, 1, 2, 1 of 8 console
    // frames each, 2 + 4 * 3 = 14 bytes. "hit" has 1 step, loop byte 255 and frame 3 for 15
    // console frames (200 ms is 15.09).
    const std::vector<uint8_t> expected = {0x02, 0x00, 0x06, 0x00, 0x14, 0x00, 0x04, 0x00, 0x00, 0x00, 0x08,
                                           0x01, 0x00, 0x08, 0x02, 0x00, 0x08, 0x01, 0x00, 0x08, 0x01, 0xFF,
                                           0x03, 0x00, 0x0F};
    EXPECT_EQ(bytes, expected);
}

} // namespace
