/*
 * Turns a compressed stream back into bytes with one loop per format, each drawing on the same
 * reader and appending through the same writer. decode_stream sets both up, picks the loop and
 * accepts the result only if the loop met its end marker, neither side failed and the stream was
 * used up. Failure is a flag that stays set: a failed read yields 0 and a failed write adds
 * nothing, so a loop may run on for a few steps. For that reason the loops test the flags before
 * they report an end marker as a good end.
 */
#include "stream_decoders.h"

namespace {

// Bytes, bits and nibbles all advance the one `next`. Bits and nibbles not yet used wait in fields
// of their own, so a whole byte read in between comes from `next` and leaves them waiting.
struct reader {
    const uint8_t* data;
    size_t size;
    size_t next;
    uint32_t bit_byte;
    int bits_left;
    bool nibble_ready;
    uint32_t nibble;
    bool failed;

    uint32_t byte() {
        if (next >= size) {
            failed = true;
            return 0;
        }
        return data[next++];
    }
    // Most significant first; a new byte is taken when the last is used up.
    uint32_t bit() {
        if (bits_left == 0) {
            bit_byte = byte();
            bits_left = 8;
        }
        --bits_left;
        return (bit_byte >> bits_left) & 1;
    }
    // The high half of a byte comes first; the low half is kept for the next call, however many
    // whole bytes are read in the meantime.
    uint32_t half() {
        if (nibble_ready) {
            nibble_ready = false;
            return nibble;
        }
        const uint32_t value = byte();
        nibble = value & 15;
        nibble_ready = true;
        return value >> 4;
    }
};

struct writer {
    std::vector<uint8_t>& out;
    size_t largest;
    bool failed;

    void put(uint32_t value) {
        if (out.size() >= largest) {
            failed = true;
            return;
        }
        out.push_back(static_cast<uint8_t>(value));
    }
    // Byte by byte, because source and target may overlap: distance 1 and count 5 repeat the last
    // byte five times, reading bytes this same call has put. Distance 0 or one reaching before the
    // output fails without writing.
    void copy(uint32_t distance, uint32_t count) {
        if (distance == 0 || distance > out.size()) {
            failed = true;
            return;
        }
        for (uint32_t i = 0; i < count && !failed; ++i) {
            put(out[out.size() - distance]);
        }
    }
};

// ZX0's interlaced Elias gamma: a 1 ends it, a 0 brings one more data bit.
// `first` is a control bit already read (from an offset's low byte), or -1.
uint32_t zx0_gamma(reader& in, int first, bool invert, bool& overflow) {
    uint32_t value = 1;
    int control = first >= 0 ? first : static_cast<int>(in.bit());
    // The bits 0 1 1 give 3: the 0 asks for a data bit, the 1 turns value 1 into 3, and the last 1
    // ends it. With `invert` the data bit is flipped, the control bits are not.
    while (control == 0 && !in.failed) {
        const uint32_t data = in.bit() ^ (invert ? 1u : 0u);
        value = value << 1 | data;
        // Bounds the counts and keeps the shift far from overflowing 32 bits.
        if (value > 0x1FFFF) {
            overflow = true;
            return 0;
        }
        control = static_cast<int>(in.bit());
    }
    return value;
}

bool decode_zx0(bool classic, reader& in, writer& out) {
    uint32_t last_offset = 1;
    bool overflow = false;
    // The stream opens with literals; then each block says what follows it.
    enum { LITERALS, AFTER_LITERALS, AFTER_MATCH } state = LITERALS;
    while (!in.failed && !out.failed && !overflow) {
        bool new_offset = false;
        if (state == LITERALS) {
            const uint32_t count = zx0_gamma(in, -1, false, overflow);
            for (uint32_t i = 0; i < count && !in.failed && !out.failed; ++i) {
                out.put(in.byte());
            }
            state = AFTER_LITERALS;
            continue;
        }
        const uint32_t choice = in.bit();
        // After a match a 0 bit means literals, so the last offset can be repeated only after
        // literals, where 0 means just that.
        if (state == AFTER_MATCH) {
            if (choice == 0) {
                state = LITERALS;
                continue;
            }
            new_offset = true;
        } else {
            new_offset = choice == 1;
        }
        if (!new_offset) {
            const uint32_t length = zx0_gamma(in, -1, false, overflow);
            out.copy(last_offset, length);
            state = AFTER_MATCH;
            continue;
        }
        const uint32_t high = zx0_gamma(in, -1, !classic, overflow);
        if (high == 256) {
            return !in.failed && !overflow;
        }
        if (high > 256) {
            return false;
        }
        const uint32_t low = in.byte();
        // The low byte's upper seven bits count downwards: high 1 with low 0xFE gives offset 1,
        // high 1 with low 0 gives 128, high 2 with low 0 gives 256.
        last_offset = (high - 1) * 128 + (127 - (low >> 1)) + 1;
        // The low byte's last bit is already the first control bit of the length; the added 1
        // makes 2 the shortest such match.
        const uint32_t length = zx0_gamma(in, static_cast<int>(low & 1), false, overflow) + 1;
        out.copy(last_offset, length);
        state = AFTER_MATCH;
    }
    return false;
}

bool decode_lzsa1(reader& in, writer& out) {
    while (!in.failed && !out.failed) {
        const uint32_t token = in.byte();
        uint32_t literals = (token >> 4) & 7;
        if (literals == 7) {
            const uint32_t extra = in.byte();
            if (extra == 250) {
                literals = 256 + in.byte();
            } else if (extra == 249) {
                // Two statements, since the operands of one | could be evaluated in either order
                // and the low byte must be read first.
                literals = in.byte();
                literals |= in.byte() << 8;
            } else {
                literals = 7 + extra;
            }
        }
        for (uint32_t i = 0; i < literals && !in.failed && !out.failed; ++i) {
            out.put(in.byte());
        }
        uint32_t offset = in.byte();
        // The offset is a negative 16-bit number; a one-byte offset gets 0xFF as its high byte.
        // Byte 0xFE becomes 0xFFFE, and 65536 - 0xFFFE is distance 2.
        offset |= (token & 0x80) ? in.byte() << 8 : 0xFF00;
        uint32_t length = (token & 15) + 3;
        if ((token & 15) == 15) {
            const uint32_t extra = in.byte();
            if (extra == 238) {
                length = in.byte();
                length |= in.byte() << 8;
                // The end marker sits in the length, so the offset before it has been read but is
                // not used.
                if (length == 0) {
                    return !in.failed;
                }
            } else if (extra == 239) {
                length = 256 + in.byte();
            } else {
                length = 18 + extra;
            }
        }
        out.copy(65536 - offset, length);
    }
    return false;
}

bool decode_lzsa2(reader& in, writer& out) {
    // A repeat before any offset gives distance 65536, more than the first literals can have
    // written, so the copy fails.
    uint32_t repeat = 0;
    while (!in.failed && !out.failed) {
        const uint32_t token = in.byte();
        uint32_t literals = (token >> 3) & 3;
        if (literals == 3) {
            // 3 plus a nibble of 0 to 14 gives 3 to 17; nibble 15 gives 18, which calls for a
            // further byte.
            literals += in.half();
            if (literals == 18) {
                const uint32_t extra = in.byte();
                if (extra == 239) {
                    literals = in.byte();
                    literals |= in.byte() << 8;
                } else {
                    literals = 18 + extra;
                }
            }
        }
        for (uint32_t i = 0; i < literals && !in.failed && !out.failed; ++i) {
            out.put(in.byte());
        }
        const uint32_t form = token >> 5;
        // The form's lowest bit, inverted, is one more offset bit. Form 0 with nibble 15 gives
        // 0xFFFF, distance 1.
        const uint32_t z = (form & 1) ^ 1;
        uint32_t value = 0;
        switch (form >> 1) {
        case 0:
            value = 0xFFE0 | in.half() << 1 | z;
            break;
        case 1:
            value = 0xFE00 | z << 8 | in.byte();
            break;
        case 2: {
            // Read in its own statement so that the nibble is surely taken before the byte.
            const uint32_t top = in.half();
            // Subtracting 512 starts this form where the 9-bit one stops: it covers distances 513
            // to 8704.
            value = ((0xE000 | top << 9 | z << 8 | in.byte()) - 512) & 0xFFFF;
            break;
        }
        default:
            if (form == 6) {
                value = in.byte() << 8;
                value |= in.byte();
            } else {
                value = repeat;
            }
        }
        uint32_t length = (token & 7) + 2;
        if ((token & 7) == 7) {
            length += in.half();
            if (length == 24) {
                const uint32_t extra = in.byte();
                if (extra == 232) {
                    return !in.failed;
                }
                if (extra == 233) {
                    length = in.byte();
                    length |= in.byte() << 8;
                } else {
                    length = 24 + extra;
                }
            }
        }
        repeat = value;
        out.copy(65536 - value, length);
    }
    return false;
}

// The data bit comes before the control bit, so the smallest value is 2; the bits 1 1 0 0 give 6.
uint32_t aplib_gamma(reader& in) {
    uint32_t value = 1;
    do {
        value = value << 1 | in.bit();
        if (value > 0x1FFFF) {
            in.failed = true;
            return 0;
        }
    } while (in.bit() == 1 && !in.failed);
    return value;
}

bool decode_aplib(reader& in, writer& out) {
    out.put(in.byte());
    uint32_t last_offset = 0;
    bool match_last = false;
    while (!in.failed && !out.failed) {
        if (in.bit() == 0) {
            out.put(in.byte());
            match_last = false;
            continue;
        }
        if (in.bit() == 0) {
            uint32_t high = aplib_gamma(in);
            // Only after a single byte can 2 mean a repeat of the last offset; hence 3 is
            // subtracted there, but 2 after a match.
            if (!match_last && high == 2) {
                out.copy(last_offset, aplib_gamma(in));
            } else {
                high -= match_last ? 2 : 3;
                const uint32_t offset = high << 8 | in.byte();
                uint32_t length = aplib_gamma(in);
                // The length is stored less a minimum that depends on the offset: a stored 2 means
                // 4 bytes at offset 100, 2 at 500, 3 at 2000 and 4 at 40000.
                if (offset >= 32000) {
                    ++length;
                }
                if (offset >= 1280) {
                    ++length;
                }
                if (offset < 128) {
                    length += 2;
                }
                last_offset = offset;
                out.copy(offset, length);
            }
            match_last = true;
            continue;
        }
        if (in.bit() == 0) {
            const uint32_t value = in.byte();
            // A read past the end also yields 0, so the flag decides whether this is the real end
            // marker.
            if (value == 0) {
                return !in.failed;
            }
            last_offset = value >> 1;
            out.copy(last_offset, 2 + (value & 1));
            match_last = true;
            continue;
        }
        uint32_t distance = 0;
        for (int i = 0; i < 4; ++i) {
            distance = distance << 1 | in.bit();
        }
        // Distance 0 stands for a literal zero byte. This form leaves last_offset as it was.
        if (distance == 0) {
            out.put(0);
        } else {
            out.copy(distance, 1);
        }
        match_last = false;
    }
    return false;
}

} // namespace

bool decode_stream(decode_format format, const uint8_t* stream, size_t size, size_t largest,
                   std::vector<uint8_t>& decoded) {
    decoded.clear();
    reader in{stream, size, 0, 0, 0, false, 0, false};
    writer out{decoded, largest, false};
    bool ended = false;
    switch (format) {
    case decode_format::zx0:
    case decode_format::zx0_classic:
        ended = decode_zx0(format == decode_format::zx0_classic, in, out);
        break;
    case decode_format::lzsa1:
        ended = decode_lzsa1(in, out);
        break;
    case decode_format::lzsa2:
        ended = decode_lzsa2(in, out);
        break;
    case decode_format::aplib:
        ended = decode_aplib(in, out);
        break;
    }
    // On false, `decoded` may hold the part written before the failure. Unused bits or a nibble of
    // the last byte do not count as left over.
    return ended && !in.failed && !out.failed && in.next == size;
}
