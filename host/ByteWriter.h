// Appends integers in a fixed byte order to a growing buffer, for the file writers.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace host {

// Builds a file image in memory, splitting wider integers into single bytes so that the result
// does not depend on the machine's byte order. A length not known yet can be written as a
// placeholder at the offset given by size(), then filled in with patchU32be.
class ByteWriter {
public:
    std::vector<uint8_t>& bytes() { return bytes_; }
    size_t size() const { return bytes_.size(); }

    void u8(uint8_t v) { bytes_.push_back(v); }
    void u16be(uint16_t v) { u8(uint8_t(v >> 8)); u8(uint8_t(v)); }
    void u32be(uint32_t v) { u16be(uint16_t(v >> 16)); u16be(uint16_t(v)); }
    void u16le(uint16_t v) { u8(uint8_t(v)); u8(uint8_t(v >> 8)); }
    void u32le(uint32_t v) { u16le(uint16_t(v)); u16le(uint16_t(v >> 16)); }
    void text(std::string_view s) { bytes_.insert(bytes_.end(), s.begin(), s.end()); }
    void append(const uint8_t* data, size_t size) { bytes_.insert(bytes_.end(), data, data + size); }

    // The four bytes must already exist, as nothing is appended or checked here.
    void patchU32be(size_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k) bytes_[at + k] = uint8_t(v >> (24 - 8 * k));
    }

private:
    std::vector<uint8_t> bytes_;
};

}  // namespace host
