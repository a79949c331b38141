/*
 * Converts a channel's four sample slots to and from a packed byte record. Paths vary in length,
 * so the settings have no fixed offset and read has to walk all paths first. write and read must
 * keep the same field order and sizes.
 */
#include "sound/SampleSetupRecord.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "platform/LittleEndian.h"

namespace {

void appendU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

constexpr size_t kWordBytes = 4;
constexpr size_t kSettingsBytes = 3 * kWordBytes;

}  // namespace

std::vector<uint8_t> SampleSetupRecord::write() const {
    std::vector<uint8_t> out;
    appendU32(out, kSlotCount);
    for (const SampleSlotSetup& slot : slots) {
        // A path cannot carry a NUL of its own: the record ends each one at the first.
        const char* path = slot.path.c_str();
        out.insert(out.end(), path, path + std::strlen(path) + 1);
    }
    for (const SampleSlotSetup& slot : slots) {
        appendU32(out, slot.enabled ? 1 : 0);
        // Stores the exact bits, so 1.0f becomes 00 00 80 3F and reads back unchanged.
        appendU32(out, std::bit_cast<uint32_t>(slot.pitchFactor));
        appendU32(out, std::bit_cast<uint32_t>(slot.gain));
    }
    return out;
}

bool SampleSetupRecord::hasOurSlotCount(const uint8_t* data, size_t size) {
    return data != nullptr && size >= kWordBytes && littleEndian::readU32(data) == kSlotCount;
}

bool SampleSetupRecord::read(const uint8_t* data, size_t size) {
    if (!hasOurSlotCount(data, size)) return false;
    std::array<SampleSlotSetup, kSlotCount> parsed;
    size_t at = kWordBytes;
    for (SampleSlotSetup& slot : parsed) {
        // `at` never exceeds size, so the remaining length cannot wrap; with nothing left, no NUL
        // is found and the record is refused.
        const auto* end = static_cast<const uint8_t*>(std::memchr(data + at, 0, size - at));
        if (end == nullptr) return false;
        const auto* name = reinterpret_cast<const char*>(data + at);
        slot.path.assign(name, reinterpret_cast<const char*>(end));
        at = static_cast<size_t>(end - data) + 1;
    }
    // Checks all 4 x 12 = 48 settings bytes at once, so the loop below needs no bounds test. Bytes
    // after them are ignored.
    if (size - at < kSettingsBytes * kSlotCount) return false;
    for (SampleSlotSetup& slot : parsed) {
        slot.enabled = littleEndian::readU32(data + at) != 0;
        slot.pitchFactor = littleEndian::readFloat(data + at + 4);
        slot.gain = littleEndian::readFloat(data + at + 8);
        if (!std::isfinite(slot.pitchFactor) || !std::isfinite(slot.gain)) return false;
        at += kSettingsBytes;
    }
    // Reached only after the last check, so a refused record leaves the old slots whole.
    slots = std::move(parsed);
    return true;
}
