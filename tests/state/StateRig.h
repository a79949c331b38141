// An instrument object driven directly by a test host that records automation from
// any thread and answers time requests with a playing transport.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "plugin/InstrumentEffect.h"
#include "sound/SampleSetupRecord.h"

namespace stateRig {

constexpr int kNumParams = 563;
constexpr int kRangesPerInstrument = 76;
constexpr int kSampleChoiceLow = 3 + 62;  // of instrument 0; add 76 per instrument

struct Report {
    int index;
    float value;
};

struct TestHost {
    std::mutex mutex;
    std::vector<Report> automated;
    std::atomic<int> automateCount{0};
    // Called on every automate message, outside the host's own bookkeeping.
    std::function<void(int, float)> onAutomate;

    std::vector<Report> takeAutomated() {
        std::lock_guard<std::mutex> held(mutex);
        return std::exchange(automated, {});
    }
};

// The one host of a test program; tests reset it in their fixture.
TestHost& host();

// Advances the playing position the calling thread sees in its time requests.
void advanceTransport(int32_t frames);

vst::VstIntPtr hostCallback(vst::AEffect*, int32_t opcode, int32_t index, vst::VstIntPtr value, void* ptr,
                            float opt);

// A channel that keeps its sample setup as the record it stores, so that chunks
// can carry sample setups through the rack without decoding sample files.
class SetupChannel : public InstrumentChannel {
public:
    void getSampleSetup(const uint8_t** data, int32_t* size) override;
    void applySampleSetup(PreparedSetup& prepared) override;

    SampleSetupRecord record;

private:
    std::vector<uint8_t> bytes;
};

struct Instrument {
    // setupChannels: the rack is made of SetupChannels instead of the real ones.
    explicit Instrument(bool setupChannels = false);

    std::vector<uint8_t> chunk(bool isPreset);
    int32_t load(const std::vector<uint8_t>& bytes, bool isPreset, size_t size);
    int32_t load(const std::vector<uint8_t>& bytes, bool isPreset) { return load(bytes, isPreset, bytes.size()); }
    std::vector<float> parameters();

    std::unique_ptr<InstrumentEffect> effect;
    std::vector<SetupChannel*> channels;  // empty unless made with SetupChannels
};

// The phrase state the composer holds now, empty without one.
std::vector<uint8_t> phraseOf(InstrumentEffect& effect);

}  // namespace stateRig
