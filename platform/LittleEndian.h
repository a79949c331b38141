// Stored data is little-endian whatever the machine (state chunks, phrases, WAV
// files): fields written and read byte by byte, with a reader that never steps
// past the bytes it was given.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace littleEndian {

inline uint16_t readU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

inline uint32_t readU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline float readFloat(const uint8_t* p) { return std::bit_cast<float>(readU32(p)); }

inline void writeU32(uint8_t* p, uint32_t word) {
    for (int k = 0; k < 4; ++k) p[k] = static_cast<uint8_t>(word >> (8 * k));
}

inline void writeFloat(uint8_t* p, float value) { writeU32(p, std::bit_cast<uint32_t>(value)); }

inline void appendU32(std::vector<uint8_t>& out, uint32_t word) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(word >> shift));
}

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data(data), size(size) {}

    bool u32(uint32_t& word) {
        if (size - position < 4) return false;
        word = readU32(data + position);
        position += 4;
        return true;
    }

    // Points at the next count bytes and steps over them.
    bool bytes(size_t count, const uint8_t*& start) {
        if (count > size - position) return false;
        start = data + position;
        position += count;
        return true;
    }

    size_t left() const { return size - position; }
    const uint8_t* here() const { return data + position; }

private:
    const uint8_t* data;
    size_t size;
    size_t position = 0;
};

}  // namespace littleEndian
