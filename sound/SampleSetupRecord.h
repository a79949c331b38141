// A channel's sample setup as stored in the state chunk, little-endian, packed:
//   int32 slot count (4), each slot's path with its NUL, then per slot
//   int32 enabled, float32 pitch factor, float32 gain.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct SampleSlotSetup {
    std::string path;
    bool enabled = false;
    float pitchFactor = 1.0f;
    float gain = 1.0f;

    bool operator==(const SampleSlotSetup&) const = default;
};

struct SampleSetupRecord {
    static constexpr int kSlotCount = 4;

    std::array<SampleSlotSetup, kSlotCount> slots;

    std::vector<uint8_t> write() const;
    // Refuses the whole record, leaving this one unchanged, when the slot count is
    // not 4, a path lacks its NUL, the settings run past `size`, or a pitch or
    // gain is not a finite number.
    bool read(const uint8_t* data, size_t size);
    // True when the record declares the 4 slots a channel has; a record for
    // another number of slots is well formed but not one a channel can take.
    static bool hasOurSlotCount(const uint8_t* data, size_t size);
};
