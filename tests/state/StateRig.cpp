/*
 * Stands in for a host, so that tests can drive an instrument effect directly. The effect calls
 * back into hostCallback, which records automation in the one static TestHost and derives the time
 * from a position that advanceTransport moves per thread. Instrument builds the rack, hands it to
 * the effect and keeps plain pointers to any SetupChannels, which it doesn't own.
 */
#include "StateRig.h"

#include <utility>

#include "composer/Composer.h"
#include "platform/LittleEndian.h"

namespace stateRig {

namespace {

// Each thread starts at 0 and moves only its own position, so it needs no lock.
thread_local double transportPpq = 0.0;
// Outlives the callback that returns its address; the same thread's next time request overwrites
// it.
thread_local vst::VstTimeInfo threadTime;

constexpr double kSampleRate = 44100.0;
constexpr double kTempo = 120.0;

}  // namespace

TestHost& host() {
    static TestHost testHost;
    return testHost;
}

// At 120 quarter notes a minute, 22050 frames add 22050 / 44100 * 120 / 60 = 1 quarter note.
void advanceTransport(int32_t frames) { transportPpq += frames / kSampleRate * kTempo / 60.0; }

vst::VstIntPtr hostCallback(vst::AEffect*, int32_t opcode, int32_t index, vst::VstIntPtr, void*, float opt) {
    switch (opcode) {
    case vst::audioMasterVersion:
        return 2400;
    case vst::audioMasterAutomate: {
        {
            // Held for the push alone, so that onAutomate below can call takeAutomated without
            // deadlock.
            std::lock_guard<std::mutex> held(host().mutex);
            host().automated.push_back({index, opt});
        }
        ++host().automateCount;
        // Runs on the automating thread and is read without the lock, so set it before other
        // threads can automate.
        if (host().onAutomate) host().onAutomate(index, opt);
        return 1;
    }
    case vst::audioMasterGetTime:
        threadTime = vst::VstTimeInfo{};
        threadTime.sampleRate = kSampleRate;
        threadTime.tempo = kTempo;
        threadTime.ppqPos = transportPpq;
        threadTime.samplePos = transportPpq * 60.0 / kTempo * kSampleRate;
        threadTime.timeSigNumerator = 4;
        threadTime.timeSigDenominator = 4;
        threadTime.flags = vst::kVstTransportPlaying | vst::kVstPpqPosValid | vst::kVstTempoValid |
                           vst::kVstTimeSigValid;
        return reinterpret_cast<vst::VstIntPtr>(&threadTime);
    default:
        return 0;
    }
}

void SetupChannel::getSampleSetup(const uint8_t** data, int32_t* size) {
    // Kept in a member because the caller gets a pointer into it, good until the next call.
    bytes = record.write();
    *data = bytes.data();
    *size = static_cast<int32_t>(bytes.size());
}

void SetupChannel::applySampleSetup(PreparedSetup& prepared) {
    if (!prepared.keep) record = prepared.withSettings ? prepared.record : SampleSetupRecord{};
}

Instrument::Instrument(bool setupChannels) {
    std::unique_ptr<ChannelRack> rack;
    if (setupChannels) {
        std::vector<std::unique_ptr<InstrumentChannel>> made;
        for (int c = 0; c < 4; ++c) {
            auto channel = std::make_unique<SetupChannel>();
            // Taken before the move below leaves `channel` null.
            channels.push_back(channel.get());
            made.push_back(std::move(channel));
        }
        rack = std::make_unique<ChannelRack>(std::move(made), 3, 2);
    } else {
        rack = std::make_unique<ChannelRack>(4, 3, 2);
    }
    effect = std::make_unique<InstrumentEffect>(hostCallback, std::move(rack));
    effect->vendorSpecific(InstrumentEffect::kSeedCall, 1234, nullptr, 0.0f);
}

std::vector<uint8_t> Instrument::chunk(bool isPreset) {
    void* data = nullptr;
    const int32_t size = effect->getChunk(&data, isPreset);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

// `size` may be less than the chunk's length, to load a truncated one, but never more.
int32_t Instrument::load(const std::vector<uint8_t>& bytes, bool isPreset, size_t size) {
    // A copy exactly `size` long, so that reading past it is caught by the sanitizers.
    std::vector<uint8_t> copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
    return effect->setChunk(copy.data(), static_cast<int32_t>(size), isPreset);
}

std::vector<float> Instrument::parameters() {
    std::vector<float> values(kNumParams);
    for (int i = 0; i < kNumParams; ++i) values[i] = effect->getParameter(i);
    return values;
}

std::vector<uint8_t> phraseOf(InstrumentEffect& effect) {
    const uint8_t* state = effect.getComposer()->phraseState();
    if (!state) return {};
    uint32_t length = 0;
    // The state opens with its little-endian length, which counts these four bytes too: 20 00 00
    // 00 means 32 bytes from `state` on.
    littleEndian::Reader(state, 4).u32(length);
    return std::vector<uint8_t>(state, state + length);
}

}  // namespace stateRig
