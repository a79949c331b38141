#include "sound/InstrumentChannel.h"

#include <cstdio>
#include <cstring>

namespace {

const char* const kParameterNames[InstrumentChannel::kParameterCount] = {
    "sin", "saw", "tri", "sqr", "A", "D", "S", "R", "f1", "f2", "time", "trigger",
    "Resonance", "Q        ", "MIX", "Panorama",
    "not used", "not used", "not used", "not used", "not used", "not used", "not used",
    "ChorVol", "depthL", "freqL", "fbL", "depthR", "freqR", "fbR", "width",
    "---",
    "Feedback", "Damping", "RoomSize", "Early Reflections", "Width", "Mix level"};

}  // namespace

InstrumentChannel::InstrumentChannel() = default;
InstrumentChannel::~InstrumentChannel() = default;

int InstrumentChannel::noteTableSize() { return kNoteCount; }
void InstrumentChannel::setSampleRate(float) {}
void InstrumentChannel::setTempo(float) {}
int InstrumentChannel::lowestNoteOffset() { return kLowestNoteOffset; }
int InstrumentChannel::sampleChoiceIndex() { return kSampleChoice; }
int InstrumentChannel::getParameterCount() { return kParameterCount; }

bool InstrumentChannel::setParameter(int index, float) {
    if (index >= 16 && index < 23) return index != 16;
    if (index >= 23 && index < 31) return true;
    if (index == 31) return false;
    return index >= 32;
}

void InstrumentChannel::getParameterLabel(int, char* text) { text[0] = '\0'; }
void InstrumentChannel::getParameterDisplay(int, char* text) { text[0] = '\0'; }

void InstrumentChannel::getParameterName(int index, char* text, float value) {
    if (index >= 0 && index < kParameterCount)
        std::snprintf(text, kNameLength, "%s", kParameterNames[index]);
    else if (index == kParameterCount)
        std::snprintf(text, kNameLength, "Tonumfang");
    else
        std::snprintf(text, kNameLength, "n%d %1.1f", index, static_cast<double>(value));
}

int InstrumentChannel::rangeIndex(int which) {
    if (which == 0) return 2 * 15;
    if (which == 1) return 2 * 12;
    return -1;
}

void InstrumentChannel::setAcceptNotes(bool flag) { acceptNotes = flag; }

// The sound side (voices, effects, sample slots) is filled in with the sound engine.
void InstrumentChannel::getSampleSetup(const uint8_t** data, int32_t* size) {
    *data = nullptr;
    *size = 0;
}
void InstrumentChannel::setSampleSetup(const uint8_t*, int32_t) {}
void InstrumentChannel::noteOn(int32_t, const float*, float, int32_t) {}
void InstrumentChannel::process(float**, float**, int32_t) {}
void InstrumentChannel::setSampleFile(int slot, const char* path) {
    if (slot >= 0 && slot < kSlotCount) sampleFiles[slot] = path ? path : "";
}
void InstrumentChannel::setDirectory(const char*) {}
const char* InstrumentChannel::getSampleFile(int slot) {
    return slot >= 0 && slot < kSlotCount ? sampleFiles[slot].c_str() : "";
}
void InstrumentChannel::reset() {}
void InstrumentChannel::setSampleEnabled(int, int) {}
int InstrumentChannel::getSampleEnabled(int) { return 0; }
void InstrumentChannel::setSamplePitch(int, float) {}
float InstrumentChannel::getSamplePitch(int) { return 1.0f; }
void InstrumentChannel::setSampleGain(float, int) {}
float InstrumentChannel::getSampleGain(int) { return 1.0f; }
int InstrumentChannel::getSampleStatus(int) { return 999; }
