// The writers of the streams: bytes in order, and bits (most significant
// first) or nibbles (high half first) packed into bytes placed in the stream
// where the decoder first needs them.
#pragma once

#include <cstddef>
#include <cstdint>

struct stream_writer {
    uint8_t* output;
    size_t size;
    size_t pack_place; // the byte now taking bits or a second nibble
    uint8_t bit_mask;  // the next bit's place in it (0: none open)
    bool nibble_open;  // a nibble waits for its partner
};

inline stream_writer stream_writer_start(uint8_t* output)
{
    return stream_writer{output, 0, 0, 0, false};
}

inline void write_byte(stream_writer& writer, uint32_t value)
{
    writer.output[writer.size++] = static_cast<uint8_t>(value);
}

inline void write_bit(stream_writer& writer, uint32_t bit)
{
    if (writer.bit_mask == 0) {
        writer.pack_place = writer.size;
        write_byte(writer, 0);
        writer.bit_mask = 0x80;
    }
    if (bit != 0) {
        writer.output[writer.pack_place] = static_cast<uint8_t>(writer.output[writer.pack_place] | writer.bit_mask);
    }
    writer.bit_mask = static_cast<uint8_t>(writer.bit_mask >> 1);
}

inline void write_nibble(stream_writer& writer, uint32_t value)
{
    if (!writer.nibble_open) {
        writer.pack_place = writer.size;
        write_byte(writer, (value & 15) << 4);
        writer.nibble_open = true;
    } else {
        writer.output[writer.pack_place] = static_cast<uint8_t>(writer.output[writer.pack_place] | (value & 15));
        writer.nibble_open = false;
    }
}

// The number of significant bits below the top one.
inline uint32_t bits_below_top(uint32_t value)
{
    uint32_t count = 0;
    while (value > 1) {
        value >>= 1;
        ++count;
    }
    return count;
}
