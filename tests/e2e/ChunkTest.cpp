// Program and bank chunks through the host interface: a chunk whose rack section the
// plug-in cannot use still loads, its values and phrase apply and the channels keep
// their samples.
#include <cstring>
#include <string>
#include <vector>

#include "PluginFixture.h"
#include "platform/LittleEndian.h"
#include "sound/SampleSetupRecord.h"

namespace {

// A count word of 4 bytes and 563 floats put the rack's size word at byte 4 + 2252 = 2256; the
// rack itself begins at 2260.
constexpr size_t kRackSizeAt = 4 + 4 * 563;

// Keeps the sections apart so a test can swap one and join them again. The rack's size word is not
// stored but made in bytes(), so it fits whatever rack was put in. The phrase comes last and has
// no length here: it is all that remains.
struct Chunk {
    std::vector<uint8_t> values;  // the count word and the values
    std::vector<uint8_t> rack;
    std::vector<uint8_t> phrase;

    std::vector<uint8_t> bytes() const {
        std::vector<uint8_t> out = values;
        littleEndian::appendU32(out, static_cast<uint32_t>(rack.size()));
        out.insert(out.end(), rack.begin(), rack.end());
        out.insert(out.end(), phrase.begin(), phrase.end());
        return out;
    }
};

// Index 1 asks for the program rather than the bank. The plug-in hands out a pointer to its own
// memory, so each section is copied before another call can change it.
Chunk programChunk(host::PluginInstance& plugin) {
    void* data = nullptr;
    const auto size = static_cast<size_t>(plugin.dispatch(vst::effGetChunk, 1, 0, &data));
    const auto* bytes = static_cast<const uint8_t*>(data);
    Chunk chunk;
    chunk.values.assign(bytes, bytes + kRackSizeAt);
    const size_t rackSize = littleEndian::readU32(bytes + kRackSizeAt);
    chunk.rack.assign(bytes + kRackSizeAt + 4, bytes + kRackSizeAt + 4 + rackSize);
    chunk.phrase.assign(bytes + kRackSizeAt + 4 + rackSize, bytes + size);
    return chunk;
}

int32_t load(host::PluginInstance& plugin, const Chunk& chunk) {
    std::vector<uint8_t> bytes = chunk.bytes();
    return static_cast<int32_t>(
        plugin.dispatch(vst::effSetChunk, 1, static_cast<vst::VstIntPtr>(bytes.size()), bytes.data()));
}

std::string sample(const char* name) { return std::string(BRUNAVEL_BINARY_DIR) + "/sound/" + name + ".wav"; }

// Writes a regular record with one sample in slot 0 and then overwrites its first byte, the low
// byte of the slot count. Any count other than the regular 4 therefore contradicts the rest of the
// record.
std::vector<uint8_t> channelSetup(const std::string& slot0, uint32_t slotCount = 4) {
    SampleSetupRecord record;
    record.slots[0] = {slot0, true, 1.0f, 1.0f};
    std::vector<uint8_t> bytes = record.write();
    bytes[0] = static_cast<uint8_t>(slotCount);
    return bytes;
}

// The declared count is passed separately and written as given, not derived from the list. Each
// channel follows with its own size word, which lets a reader step over a channel it cannot use.
std::vector<uint8_t> rackSection(const std::vector<std::vector<uint8_t>>& channels, uint32_t declared) {
    std::vector<uint8_t> out;
    littleEndian::appendU32(out, declared);
    for (const auto& setup : channels) {
        littleEndian::appendU32(out, static_cast<uint32_t>(setup.size()));
        out.insert(out.end(), setup.begin(), setup.end());
    }
    return out;
}

// Stops at the first channel that runs past the end of the rack, giving a shorter list. A channel
// that is complete but unreadable yields a question mark, so the ones after it keep their index.
std::vector<std::string> slot0Paths(const Chunk& chunk) {
    std::vector<std::string> paths;
    littleEndian::Reader reader(chunk.rack.data(), chunk.rack.size());
    uint32_t count = 0;
    reader.u32(count);
    for (uint32_t c = 0; c < count; ++c) {
        uint32_t size = 0;
        const uint8_t* part = nullptr;
        if (!reader.u32(size) || !reader.bytes(size, part)) break;
        SampleSetupRecord record;
        paths.push_back(record.read(part, size) ? record.slots[0].path : "?");
    }
    return paths;
}

// Skips the count word: value 400 lies at byte 4 + 1600 = 1604. Copying bytes avoids assuming that
// the vector is aligned for floats.
void setValue(Chunk& chunk, int index, float value) {
    std::memcpy(chunk.values.data() + 4 + 4 * index, &value, 4);
}

}  // namespace

using StateChunks = PluginTest;

TEST_F(StateChunks, AnUnusableRackSectionKeepsTheSamplesAndTheRestApplies) {
    // A phrase the composer wrote itself, from a playing transport.
    plugin->vendorSpecific(vst::fourCC('B', 'r', 'S', 'd'), 3);
    vst::VstTimeInfo& time = plugin->timeInfo();
    time.tempo = 120.0;
    time.timeSigNumerator = 4;
    time.flags = vst::kVstTransportPlaying | vst::kVstTransportChanged | vst::kVstTempoValid | vst::kVstTimeSigValid;
    std::vector<float> buffer(8 * 256);
    float* outputs[8];
    for (int j = 0; j < 8; ++j) outputs[j] = buffer.data() + j * 256;
    // Processing one block with the transport running is enough to make the composer write its
    // phrase, which the chunk taken next then contains.
    plugin->processReplacing(nullptr, outputs, 256);
    const Chunk composed = programChunk(*plugin);
    ASSERT_GT(composed.phrase.size(), 4u);

    const std::vector<std::string> kept = {sample("kick"), sample("snare"), sample("hat"), sample("clap")};
    const struct {
        const char* what;
        std::vector<std::vector<uint8_t>> channels;
        uint32_t declared;
        std::vector<std::string> after;
    } cases[] = {
        {"no channels", {}, 0, kept},
        {"five channels", std::vector<std::vector<uint8_t>>(5, channelSetup(sample("bell"))), 5, kept},
        {"three slots in channel 1",
         {channelSetup(sample("bell")), channelSetup(sample("bell"), 3), channelSetup(sample("bell")),
          channelSetup(sample("bell"))},
         4,
         {sample("bell"), sample("snare"), sample("bell"), sample("bell")}},
    };
    for (const auto& c : cases) {
        // A new instance for each case keeps samples loaded by the previous one from passing as
        // kept.
        auto target = host::PluginInstance::create(*library);
        ASSERT_NE(target, nullptr);
        Chunk withSamples = composed;
        // The first load brings samples but no phrase, so the phrase found at the end must have
        // come with the unusable rack.
        withSamples.phrase.clear();
        withSamples.rack = rackSection({channelSetup(kept[0]), channelSetup(kept[1]), channelSetup(kept[2]),
                                        channelSetup(kept[3])},
                                       4);
        ASSERT_EQ(load(*target, withSamples), 1);
        // Confirms that the four samples really are in place; otherwise a later match could not be
        // read as the channels keeping them.
        ASSERT_EQ(slot0Paths(programChunk(*target)), kept);

        Chunk unusable = composed;
        // A quarter has an exact float representation, so it can be compared for equality after
        // the round trip.
        setValue(unusable, 400, 0.25f);
        unusable.rack = rackSection(c.channels, c.declared);
        EXPECT_EQ(load(*target, unusable), 1) << c.what;
        EXPECT_EQ(target->getParameter(400), 0.25f) << c.what;
        const Chunk after = programChunk(*target);
        EXPECT_EQ(after.phrase, composed.phrase) << c.what;
        // A wrong channel count rejects the whole rack and all four samples stay. A bad record
        // inside a rack of four rejects just that channel: channel 1 keeps the snare while 0, 2
        // and 3 change to the bell.
        EXPECT_EQ(slot0Paths(after), c.after) << c.what;
    }
}
