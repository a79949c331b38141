// The whole processing path through the plug-in's binary interface, with the
// transport running: after the first block the audio thread allocates nothing,
// also once the composer's recording outgrows its first slab of note events.
#include <vector>

#include "PluginFixture.h"
#include "common/AllocationCounter.h"
#include "plugin/PlayedNoteLog.h"

namespace {

constexpr int kBlock = 512;

using AudioThread = PluginTest;

TEST_F(AudioThread, TenMinutesOfPlayingAllocateNothingAfterTheFirstBlock) {
    plugin->vendorSpecific(vst::fourCC('B', 'r', 'S', 'd'), 5);
    plugin->setParameter(3 + 0, 0.8f);    // instrument 0 sounds a sine
    plugin->setParameter(3 + 8, 0.01f);   // short attack
    plugin->setParameter(3 + 9, 0.01f);
    plugin->setParameter(3 + 12, 0.8f);   // sustain
    plugin->setParameter(3 + 14, 0.05f);  // short release
    plugin->setParameter(3 + 15, 0.05f);
    plugin->setParameter(435 + 16, 0.5f);  // a note on every sixteenth: about 4800 in ten minutes
    plugin->setActive(true);

    std::vector<float> buffer(8 * kBlock);
    float* outputs[8];
    for (int j = 0; j < 8; ++j) outputs[j] = buffer.data() + j * kBlock;
    vst::VstTimeInfo& time = plugin->timeInfo();
    time.sampleRate = 44100.0;
    time.tempo = 120.0;
    time.timeSigNumerator = 4;
    time.timeSigDenominator = 4;
    const long blocks = long(600 * 44100 / kBlock);
    long afterFirstBlock = 0;
    double energy = 0.0;
    for (long b = 0; b < blocks; ++b) {
        time.flags = vst::kVstTransportPlaying | (b == 0 ? vst::kVstTransportChanged : 0) | vst::kVstPpqPosValid |
                     vst::kVstTempoValid | vst::kVstTimeSigValid;
        plugin->processReplacing(nullptr, outputs, kBlock);
        plugin->clearSentMidi();  // as a host passes the notes on, keeping its room
        if (b == 0) afterFirstBlock = allocationCounter::countOnThisThread();
        for (float s : buffer) energy += double(s) * s;
        time.samplePos += kBlock;
        time.ppqPos = time.samplePos / time.sampleRate * time.tempo / 60.0;
    }
    EXPECT_EQ(allocationCounter::countOnThisThread() - afterFirstBlock, 0);
    EXPECT_GT(energy, 0.0) << "the instrument must play for the test to mean anything";

    // More notes were composed and recorded than the pool's first slab of 4096 holds.
    std::vector<PlayedNote> notes(PlayedNoteLog::kCapacity);
    EXPECT_GT(plugin->vendorSpecific(PlayedNoteLog::kTakeCall, vst::VstIntPtr(notes.size()), notes.data()), 4096);
}

}  // namespace
