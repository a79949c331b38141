// What the editor asks of InstrumentEffect besides the parameters: the layout of
// the index space, the channels' sample slots and the two composing commands.
// Every change to a sample setting is stored into the program at once, so the
// next chunk carries it.
#include "plugin/InstrumentEffect.h"
#include "sound/Player.h"

void InstrumentEffect::getParameterLayout(ParameterLayout& layout) const {
    layout = this->layout;
}

// The editor stores the setup itself by enabling the slot once the load is known.
bool InstrumentEffect::loadSampleFile(int instrument, int slot, const char* path) {
    // Read and decoded before the lock; declared first, so the replaced data is freed after it.
    std::optional<ChannelRack::PreparedFile> prepared = rack->prepareSampleFile(instrument, slot, path ? path : "");
    const auto held = engineLock.hold();
    if (prepared) rack->applySampleFile(*prepared);
    return true;
}

std::string InstrumentEffect::getSampleFile(int instrument, int slot) {
    const auto held = engineLock.hold();
    const char* name = rack->getSampleFile(instrument, slot);
    return name ? name : "";
}

void InstrumentEffect::setSampleEnabled(int enabled, int slot, int instrument) {
    const auto held = engineLock.hold();
    rack->setSampleEnabled(instrument, slot, enabled);
    storeRackData();
}

int InstrumentEffect::getSampleEnabled(int slot, int instrument) {
    const auto held = engineLock.hold();
    return rack->getSampleEnabled(instrument, slot);
}

void InstrumentEffect::setSamplePitch(int instrument, int slot, float value) {
    const auto held = engineLock.hold();
    rack->setSamplePitch(instrument, slot, value);
    storeRackData();
}

float InstrumentEffect::getSamplePitch(int instrument, int slot) {
    const auto held = engineLock.hold();
    return rack->getSamplePitch(instrument, slot);
}

void InstrumentEffect::setSampleGain(float value, int slot, int instrument) {
    const auto held = engineLock.hold();
    rack->setSampleGain(instrument, slot, value);
    storeRackData();
}

float InstrumentEffect::getSampleGain(int slot, int instrument) {
    const auto held = engineLock.hold();
    return rack->getSampleGain(instrument, slot);
}

int InstrumentEffect::getSampleStatus(int slot, int instrument) {
    const auto held = engineLock.hold();
    return rack->getSampleStatus(instrument, slot);
}

void InstrumentEffect::prefill() {
    const auto held = engineLock.hold();
    player->prefill();
}

void InstrumentEffect::recomposeBar(int instrument, int bar) {
    const auto held = engineLock.hold();
    player->recomposeBar(instrument, bar);
}
