// Builds RIFF and AIFF files byte by byte, for tests that need layouts no
// writer makes: chunks in odd orders, sizes that lie, fields out of range.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace formbytes {

inline void put(std::vector<uint8_t>& out, uint64_t value, int bytes, bool bigEndian) {
    for (int k = 0; k < bytes; ++k)
        out.push_back(static_cast<uint8_t>(value >> (8 * (bigEndian ? bytes - 1 - k : k))));
}

inline void putId(std::vector<uint8_t>& out, const std::string& id) {
    out.insert(out.end(), id.begin(), id.begin() + 4);
}

struct Chunk {
    std::string id;
    std::vector<uint8_t> body;
    int64_t declared = -1;  // the size field, when it must lie
};

// "RIFF" forms have little-endian sizes, "FORM" forms big-endian ones. Odd chunks get their pad byte.
inline std::vector<uint8_t> form(const std::string& container, const std::string& type,
                                 const std::vector<Chunk>& chunks, int64_t declared = -1) {
    const bool bigEndian = container == "FORM";
    std::vector<uint8_t> body;
    putId(body, type);
    for (const Chunk& c : chunks) {
        putId(body, c.id);
        put(body, c.declared >= 0 ? uint64_t(c.declared) : c.body.size(), 4, bigEndian);
        body.insert(body.end(), c.body.begin(), c.body.end());
        if (c.body.size() % 2) body.push_back(0);
    }
    std::vector<uint8_t> file;
    putId(file, container);
    put(file, declared >= 0 ? uint64_t(declared) : body.size(), 4, bigEndian);
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

// A WAV "fmt " body: tag, channels, rate, block alignment, bits.
inline std::vector<uint8_t> waveFormat(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t blockAlign,
                                       uint16_t bits) {
    std::vector<uint8_t> out;
    put(out, tag, 2, false);
    put(out, channels, 2, false);
    put(out, rate, 4, false);
    put(out, uint64_t{rate} * blockAlign, 4, false);
    put(out, blockAlign, 2, false);
    put(out, bits, 2, false);
    return out;
}

// An 80-bit extended float holding a whole number.
inline void putExtended(std::vector<uint8_t>& out, uint64_t value) {
    int exponent = 63;
    while (value && !(value >> 63)) {
        value <<= 1;
        --exponent;
    }
    put(out, value ? 16383 + exponent : 0, 2, true);
    put(out, value, 8, true);
}

// An AIFF "COMM" body; with a compression type for AIFC.
inline std::vector<uint8_t> aiffCommon(int16_t channels, uint32_t frames, int16_t bits, uint64_t rate,
                                       const std::string& compression = "") {
    std::vector<uint8_t> out;
    put(out, uint16_t(channels), 2, true);
    put(out, frames, 4, true);
    put(out, uint16_t(bits), 2, true);
    putExtended(out, rate);
    if (!compression.empty()) {
        putId(out, compression);
        out.insert(out.end(), {0, 0});  // an empty name
    }
    return out;
}

// An AIFF "SSND" body: offset, block size 0, `offset` filler bytes, then the samples.
inline std::vector<uint8_t> aiffSound(const std::vector<uint8_t>& samples, uint32_t offset = 0) {
    std::vector<uint8_t> out;
    put(out, offset, 4, true);
    put(out, 0, 4, true);
    out.insert(out.end(), offset, 0xEE);
    out.insert(out.end(), samples.begin(), samples.end());
    return out;
}

}  // namespace formbytes
