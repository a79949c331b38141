// Sending MIDI allocates nothing: blocks full of notes, a transport stop, an
// instrument switched off and a suspend, once the instrument is playing.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "MidiRig.h"
#include "common/AllocationCounter.h"
#include "plugin/InstrumentEffect.h"

namespace midiout {
namespace {

// Shared with the plug-in by address: the callback returns a pointer to it, so what play() writes
// before a block is what the plug-in reads during it.
vst::VstTimeInfo hostTime{};
long eventsReceived = 0;

// A host that counts the events it is sent and allocates nothing doing so.
vst::VstIntPtr countingHost(vst::AEffect*, int32_t opcode, int32_t, vst::VstIntPtr, void* ptr, float) {
    if (opcode == vst::audioMasterGetTime) return reinterpret_cast<vst::VstIntPtr>(&hostTime);
    if (opcode == vst::audioMasterProcessEvents) eventsReceived += static_cast<const vst::VstEvents*>(ptr)->numEvents;
    return 0;
}

TEST(Allocation, SendingMidiAllocatesNothing) {
    host::PresetFile preset;
    std::string error;
    ASSERT_TRUE(host::PresetFile::load(std::string(BRUNAVEL_BINARY_DIR) + "/presets/ensemble.fxp", host::kBrunavelId,
                                       preset, error))
        << error;
    auto effect = std::make_unique<InstrumentEffect>(countingHost, std::make_unique<ChannelRack>(4, 3, 2));
    effect->setChunk(preset.chunk.data(), static_cast<int32_t>(preset.chunk.size()), true);
    effect->vendorSpecific(InstrumentEffect::kSeedCall, 3, nullptr, 0.0f);
    hostTime.sampleRate = kRate;
    hostTime.tempo = 120.0;
    hostTime.timeSigNumerator = 4;
    hostTime.timeSigDenominator = 4;
    constexpr int kBlock = 256;
    // Eight outputs of kBlock samples lie end to end here, allocated before counting begins.
    std::vector<float> buffer(8 * kBlock);
    float* outputs[8];
    for (int j = 0; j < 8; ++j) outputs[j] = buffer.data() + j * kBlock;
    const auto play = [&](int blocks, bool playing) {
        for (int b = 0; b < blocks; ++b) {
            // At 120 bpm two quarter notes pass per second, so sample 88200 is at quarter 4.0, the
            // start of the second bar.
            hostTime.ppqPos = hostTime.samplePos / kRate * 2.0;
            hostTime.flags = vst::kVstPpqPosValid | vst::kVstTempoValid | vst::kVstTimeSigValid |
                             (playing ? vst::kVstTransportPlaying : 0) |
                             (b == 0 ? vst::kVstTransportChanged : 0);
            effect->processReplacing(nullptr, outputs, kBlock);
            // The position also advances while stopped, so play resumes further on and not where
            // it halted.
            hostTime.samplePos += kBlock;
        }
    };
    // Warm-up outside the measured span: 88200 / 256 gives 344 whole blocks, just under a bar, in
    // which first-use allocations may still happen.
    play(kBar / kBlock, true);

    const long eventsBefore = eventsReceived;
    // From here to the check after suspend() an allocation that the counter sees fails the test,
    // so keep allocating test code out of this stretch.
    const long before = allocationCounter::count();
    play(2 * kBar / kBlock, true);
    play(4, false);
    play(kBar / kBlock, true);
    // The base index with no offset is instrument 0; the blocks that follow let the switch-off
    // take effect with the transport running.
    effect->setParameter(kInstrumentOnBase, 0.0f);
    play(4, true);
    effect->suspend();
    EXPECT_EQ(allocationCounter::count() - before, 0);
    // Without this the test would also pass if no MIDI were sent at all.
    EXPECT_GT(eventsReceived - eventsBefore, 50);
}

}  // namespace
}  // namespace midiout
