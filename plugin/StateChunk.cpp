#include "plugin/StateChunk.h"

#include <algorithm>
#include <bit>

#include "plugin/ChannelRack.h"
#include "platform/LittleEndian.h"
#include "platform/UnitValue.h"
#include "sound/SampleSetupRecord.h"

namespace {

constexpr size_t kFloatBytes = 4;
constexpr uint32_t kBankPrograms = 1;

}  // namespace

void StateChunk::write(const ProgramRecord& record, bool isPreset, std::vector<uint8_t>& out) {
    out.clear();
    const auto valueCount = static_cast<uint32_t>(record.values.size());
    if (isPreset) {
        littleEndian::appendU32(out, valueCount);
    } else {
        littleEndian::appendU32(out, kBankPrograms);
        littleEndian::appendU32(out, valueCount * kFloatBytes);
    }
    for (float value : record.values) littleEndian::appendU32(out, std::bit_cast<uint32_t>(value));
    littleEndian::appendU32(out, static_cast<uint32_t>(record.rackData.size()));
    out.insert(out.end(), record.rackData.begin(), record.rackData.end());
    out.insert(out.end(), record.phraseState.begin(), record.phraseState.end());
}

bool StateChunk::read(const uint8_t* data, size_t size, bool isPreset, int numParams, int channelCount,
                      Contents& out) {
    out = Contents{};
    if (!data || size > kMaxBytes) return false;
    littleEndian::Reader reader(data, size);

    uint32_t valueCount = 0;
    if (isPreset) {
        if (!reader.u32(valueCount)) return false;
    } else {
        uint32_t programCount = 0, valueBytes = 0;
        if (!reader.u32(programCount) || !reader.u32(valueBytes) || valueBytes % kFloatBytes != 0) return false;
        // Only the first program of a bank is ours; one without programs carries nothing.
        if (programCount == 0) {
            out.hasProgram = false;
            return true;
        }
        valueCount = valueBytes / kFloatBytes;
    }

    const uint8_t* values = nullptr;
    if (!reader.bytes(size_t(valueCount) * kFloatBytes, values)) return false;
    const uint32_t used = std::min(valueCount, static_cast<uint32_t>(numParams));
    out.values.resize(used);
    for (uint32_t i = 0; i < used; ++i) {
        littleEndian::Reader word(values + i * kFloatBytes, kFloatBytes);
        uint32_t bits = 0;
        word.u32(bits);
        out.values[i] = unitValue(std::bit_cast<float>(bits));
    }

    uint32_t rackSize = 0;
    if (!reader.u32(rackSize) || !reader.bytes(rackSize, out.rack)) return false;
    out.rackSize = rackSize;
    if (rackSize != 0 && !readRackSection(out.rack, rackSize, channelCount)) return false;

    // The phrase section is whatever follows; its first word is its own length.
    const size_t left = reader.left();
    if (left == 0) return true;
    littleEndian::Reader phrase(reader.here(), left);
    uint32_t phraseSize = 0;
    if (!phrase.u32(phraseSize) || phraseSize < 4 || phraseSize > left) return false;
    out.phrase = reader.here();
    out.phraseSize = phraseSize;
    return true;
}

// Every channel's part must lie within the section and, when it declares our slot
// count, be a sample setup the channel will take; a part of no bytes empties the
// channel's slots. A section for another number of channels, or a part for another
// number of slots, is well formed but unusable: the rack ignores it and the rest of
// the chunk still applies.
bool StateChunk::readRackSection(const uint8_t* data, size_t size, int channelCount) {
    if (!ChannelRack::hasUsableChannelCount(data, size, channelCount)) return true;
    std::vector<ChannelRack::SetupPart> parts;
    if (!ChannelRack::splitSampleSetup(data, size, channelCount, parts)) return false;
    for (const ChannelRack::SetupPart& part : parts) {
        SampleSetupRecord record;
        if (SampleSetupRecord::hasOurSlotCount(part.bytes, part.size) && !record.read(part.bytes, part.size))
            return false;
    }
    return true;
}
