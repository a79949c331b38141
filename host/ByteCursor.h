// A read cursor over a byte buffer of known size for the file readers: every
// read is checked against the end, and a failed read leaves the cursor where it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace host {

// Walks a borrowed buffer from front to back, decoding single bytes, integers of either byte order
// and raw blocks. Each read compares the count it needs with remaining() and moves position_ only
// when that test passes. So position_ never exceeds size_, and the subtraction in remaining()
// cannot wrap. The buffer is not copied and must outlive the cursor.
class ByteCursor {
public:
    ByteCursor(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    size_t position() const { return position_; }
    size_t remaining() const { return size_ - position_; }
    const uint8_t* current() const { return data_ + position_; }

    bool skip(size_t count) {
        // Comparing with what is left, instead of adding count to the position, cannot overflow
        // for a huge count.
        if (count > remaining()) return false;
        position_ += count;
        return true;
    }

    bool u8(uint8_t& out) {
        if (remaining() < 1) return false;
        out = data_[position_++];
        return true;
    }

    bool u16be(uint16_t& out) {
        if (remaining() < 2) return false;
        // Bytes 01 E0 give 0x01E0, which is 480.
        out = static_cast<uint16_t>((data_[position_] << 8) | data_[position_ + 1]);
        position_ += 2;
        return true;
    }

    bool u32be(uint32_t& out) {
        if (remaining() < 4) return false;
        const uint8_t* p = data_ + position_;
        // The bytes are widened to unsigned first, because 0x80 or more shifted by 24 would not
        // fit a signed int.
        out = (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
        position_ += 4;
        return true;
    }

    bool u16le(uint16_t& out) {
        if (remaining() < 2) return false;
        out = static_cast<uint16_t>(data_[position_] | (data_[position_ + 1] << 8));
        position_ += 2;
        return true;
    }

    bool u32le(uint32_t& out) {
        if (remaining() < 4) return false;
        const uint8_t* p = data_ + position_;
        out = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
        position_ += 4;
        return true;
    }

    bool bytes(void* out, size_t count) {
        if (count > remaining()) return false;
        std::memcpy(out, data_ + position_, count);
        position_ += count;
        return true;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
};

}  // namespace host
