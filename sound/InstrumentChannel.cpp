#include "sound/InstrumentChannel.h"
#include "platform/UnitValue.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "sound/DenormalScope.h"
#include "sound/FilterLaneGroup.h"
#include "sound/FilterLanes.h"
#include "sound/OscillatorLanes.h"
#include "sound/SampleRate.h"

namespace {

const char* const kParameterNames[InstrumentChannel::kParameterCount] = {
    "sin", "saw", "tri", "sqr", "A", "D", "S", "R", "f1", "f2", "time", "trigger",
    "Resonance", "Q        ", "MIX", "Panorama",
    "not used", "not used", "not used", "not used", "not used", "not used", "not used",
    "ChorVol", "depthL", "freqL", "fbL", "depthR", "freqR", "fbR", "width",
    "---",
    "Feedback", "Damping", "RoomSize", "Early Reflections", "Width", "Mix level"};

// VoiceFilter's settings.
namespace filterSetting {
constexpr int kResonance = 1;
constexpr int kQ = 2;
constexpr int kMix = 3;
}  // namespace filterSetting

// The reverb's mix level, below which the reverb is skipped.
constexpr int kReverbMixSetting = soundParameter::kReverbMix - soundParameter::kFirstReverb;

// A voice whose output stays below kQuietLevel for kQuietFrames frames may end.
constexpr float kQuietLevel = 1e-5f;
constexpr int32_t kQuietFrames = 2000;

// The quiet run at the end of a stretch y, which began `quiet` frames into one.
int32_t quietRunAfter(const float* y, int32_t quiet, int32_t frames) {
    int32_t loud = frames;
    while (loud > 0 && std::fabs(y[loud - 1]) < kQuietLevel) --loud;
    return loud == 0 ? quiet + frames : frames - loud;
}

// The first loud frame of y (frames if none is), eight frames a test while they are
// all quiet.
int32_t firstLoud(const float* y, int32_t frames) {
    using Floats = filterLanes::Lanes<4>::Floats;
    using Ints = filterLanes::Lanes<4>::Ints;
    int32_t n = 0;
    for (; n + 8 <= frames; n += 8) {
        Floats low, high;
        std::memcpy(&low, y + n, sizeof low);
        std::memcpy(&high, y + n + 4, sizeof high);
        Ints quietLow, quietHigh;
        filterLanes::magnitudeBelow<4>(low, kQuietLevel, quietLow);
        filterLanes::magnitudeBelow<4>(high, kQuietLevel, quietHigh);
        if (filterLanes::anyLane<4>(~(quietLow & quietHigh))) break;
    }
    while (n < frames && std::fabs(y[n]) < kQuietLevel) ++n;
    return n;
}

// Voices' stretches added to the bus with their pans, frame by frame in the order
// given, as one voice after another would; but kRows registers of W frames per side
// stay in registers over all the voices, whose sums into them are kRows * 2
// independent chains.
template <int W>
[[gnu::always_inline]] inline void addPannedLanes(const float* const* y, const float* left, const float* right,
                                                  int count, float* busL, float* busR, int32_t frames) {
    // Loads and stores anywhere in a float array.
    typedef float Floats __attribute__((vector_size(4 * W), aligned(4), may_alias));
    constexpr int kRows = 4;
    int32_t n = 0;
    for (; n + kRows * W <= frames; n += kRows * W) {
        Floats* l = reinterpret_cast<Floats*>(busL + n);
        Floats* r = reinterpret_cast<Floats*>(busR + n);
        Floats sumL[kRows], sumR[kRows];
        for (int k = 0; k < kRows; ++k) sumL[k] = l[k], sumR[k] = r[k];
        for (int j = 0; j < count; ++j) {
            const Floats* x = reinterpret_cast<const Floats*>(y[j] + n);
            for (int k = 0; k < kRows; ++k) {
                sumL[k] += x[k] * left[j];
                sumR[k] += x[k] * right[j];
            }
        }
        for (int k = 0; k < kRows; ++k) l[k] = sumL[k], r[k] = sumR[k];
    }
    for (; n < frames; ++n)
        for (int j = 0; j < count; ++j) {
            busL[n] += y[j][n] * left[j];
            busR[n] += y[j][n] * right[j];
        }
}

[[gnu::target("avx2")]] void addPannedAvx2(const float* const* y, const float* left, const float* right, int count,
                                           float* busL, float* busR, int32_t frames) {
    addPannedLanes<8>(y, left, right, count, busL, busR, frames);
}

[[gnu::target("avx512f,avx512vl,avx512bw,avx512dq")]] void addPannedAvx512(const float* const* y, const float* left,
                                                                           const float* right, int count,
                                                                           float* busL, float* busR,
                                                                           int32_t frames) {
    addPannedLanes<16>(y, left, right, count, busL, busR, frames);
}

void addPanned(int width, const float* const* y, const float* left, const float* right, int count, float* busL,
               float* busR, int32_t frames) {
    const int lanes = std::min(width, FilterLanes::widest());
    if (lanes >= 16) addPannedAvx512(y, left, right, count, busL, busR, frames);
    else if (lanes >= 8) addPannedAvx2(y, left, right, count, busL, busR, frames);
    else addPannedLanes<4>(y, left, right, count, busL, busR, frames);
}

}  // namespace

InstrumentChannel::InstrumentChannel() {
    // Octaves are exact; the semitones within one are rounded step by step.
    for (int k = 0; k < kNoteCount / 12; ++k) {
        noteTable[12 * k] = 27.5625f * static_cast<float>(1 << k);
        for (int i = 1; i < 12; ++i)
            noteTable[12 * k + i] = static_cast<float>(noteTable[12 * k + i - 1] * 1.059463094359);
    }
}

InstrumentChannel::~InstrumentChannel() = default;

int InstrumentChannel::noteTableSize() { return kNoteCount; }

void InstrumentChannel::setSampleRate(float rate) {
    const double r = supportedRate(rate);
    for (int v = 0; v < kVoiceCount; ++v) {
        voices[v].setSampleRate(static_cast<int32_t>(r));
        filters[v].setSampleRate(r);
        sweeps[v].setSampleRate(r);
        sampleSets[v].setSampleRate(static_cast<float>(r));
    }
    chorus.setSampleRate(r);
    reverb.setSampleRate(r);
}

int InstrumentChannel::lowestNoteOffset() { return kLowestNoteOffset; }
int InstrumentChannel::sampleChoiceIndex() { return kSampleChoice; }
int InstrumentChannel::getParameterCount() { return kParameterCount; }

bool InstrumentChannel::setParameter(int index, float value) {
    using namespace soundParameter;
    if (index >= kFirstReserved && index <= kLastReserved) return index != kFirstReserved;
    if (index >= kFirstChorus && index <= kLastChorus) return chorus.setParameter(index - kFirstChorus, value);
    if (index == kSampleChoice) return false;
    if (index >= kFirstReverb) {
        reverb.setParameter(index - kFirstReverb, value);
        return true;
    }
    return false;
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
    if (which == 0) return 2 * soundParameter::kPan;
    if (which == 1) return 2 * soundParameter::kResonance;
    return -1;
}

void InstrumentChannel::setAcceptNotes(bool flag) { acceptNotes = flag; }

void InstrumentChannel::setLaneWidth(int width) {
    laneWidth = width;
    chorus.setWide(width >= 8);
    reverb.setWidth(width);
}

void InstrumentChannel::getSampleSetup(const uint8_t** data, int32_t* size) {
    SampleSetupRecord record;
    for (int k = 0; k < kSlotCount; ++k) {
        SampleSlotSetup& slot = record.slots[k];
        slot.path = sampleFiles[k];
        slot.enabled = sampleSets[0].isEnabled(k);
        slot.pitchFactor = sampleSets[0].getPitchFactor(k);
        slot.gain = sampleSets[0].getGain(k);
    }
    setupBlob = record.write();
    *data = setupBlob.data();
    *size = static_cast<int32_t>(setupBlob.size());
}

void InstrumentChannel::setSampleSetup(const uint8_t* data, int32_t size) {
    if (std::optional<PreparedSetup> prepared = prepareSampleSetup(data, size)) applySampleSetup(*prepared);
}

void InstrumentChannel::setSampleFile(int slot, const char* path) {
    PreparedSlot prepared = prepareSampleFile(slot, path);
    applySampleFile(prepared);
}

std::optional<InstrumentChannel::PreparedSetup> InstrumentChannel::prepareSampleSetup(const uint8_t* data,
                                                                                      int32_t size) const {
    PreparedSetup prepared;
    if (data && size > 0) {
        if (!SampleSetupRecord::hasOurSlotCount(data, static_cast<size_t>(size))) {
            prepared.keep = true;
            return prepared;
        }
        if (!prepared.record.read(data, static_cast<size_t>(size))) return std::nullopt;
        prepared.withSettings = true;
    }
    const std::string folder = sampleDirectory();
    for (int k = 0; k < kSlotCount; ++k) prepared.data[k] = SampleData::load(prepared.record.slots[k].path, folder);
    return prepared;
}

void InstrumentChannel::applySampleSetup(PreparedSetup& prepared) {
    if (prepared.keep) return;
    for (int k = 0; k < kSlotCount; ++k) installSlot(k, prepared.record.slots[k].path, prepared.data[k]);
    if (!prepared.withSettings) return;
    for (int k = 0; k < kSlotCount; ++k) {
        const SampleSlotSetup& slot = prepared.record.slots[k];
        for (SampleSet& set : sampleSets) {
            set.setEnabled(k, slot.enabled);
            set.setPitchFactor(k, slot.pitchFactor);
            set.setGain(k, slot.gain);
        }
    }
}

InstrumentChannel::PreparedSlot InstrumentChannel::prepareSampleFile(int slot, const char* path) const {
    PreparedSlot prepared;
    if (slot < 0 || slot >= kSlotCount) return prepared;
    prepared.slot = slot;
    prepared.path = path ? path : "";
    prepared.data = SampleData::load(prepared.path, sampleDirectory());
    return prepared;
}

void InstrumentChannel::applySampleFile(PreparedSlot& prepared) {
    if (prepared.slot >= 0 && prepared.slot < kSlotCount) installSlot(prepared.slot, prepared.path, prepared.data);
}

void InstrumentChannel::installSlot(int slot, std::string& path, std::unique_ptr<const SampleData>& data) {
    sampleFiles[slot].swap(path);
    slotData[slot].swap(data);
    // Every player of the old data stops here, before the caller frees it.
    for (SampleSet& set : sampleSets) set.setData(slot, slotData[slot].get());
}

void InstrumentChannel::setDirectory(const char* path) {
    std::string folder = path ? path : "";
    const std::lock_guard<std::mutex> held(directoryMutex);
    directory.swap(folder);
}

std::string InstrumentChannel::sampleDirectory() const {
    const std::lock_guard<std::mutex> held(directoryMutex);
    return directory;
}

const char* InstrumentChannel::getSampleFile(int slot) {
    return slot >= 0 && slot < kSlotCount ? sampleFiles[slot].c_str() : "";
}

void InstrumentChannel::setSampleEnabled(int slot, int enabled) {
    for (SampleSet& set : sampleSets) set.setEnabled(slot, enabled != 0);
}

int InstrumentChannel::getSampleEnabled(int slot) { return sampleSets[0].isEnabled(slot) ? 1 : 0; }

void InstrumentChannel::setSamplePitch(int slot, float value) {
    for (SampleSet& set : sampleSets) set.setPitchFactor(slot, value);
}

float InstrumentChannel::getSamplePitch(int slot) { return sampleSets[0].getPitchFactor(slot); }

void InstrumentChannel::setSampleGain(int slot, float value) {
    for (SampleSet& set : sampleSets) set.setGain(slot, value);
}

float InstrumentChannel::getSampleGain(int slot) { return sampleSets[0].getGain(slot); }

int InstrumentChannel::getSampleStatus(int slot) {
    return slot >= 0 && slot < kSlotCount && slotData[slot] ? 0 : kStatusFailed;
}

void InstrumentChannel::noteOn(int32_t offset, const float* sound, float pitch, int32_t length) {
    if (!sound) return;
    for (PendingNote& note : pending) {
        if (note.countdown >= 0) continue;
        // Values outside 0..1 (or NaN) would reach tables and filter states unchecked.
        for (int i = 0; i < kParameterCount; ++i) note.sound[i] = unitValue(sound[i]);
        note.countdown = offset;
        note.pitch = pitch;
        // Half the note length, less attack and decay (given in seconds), is the hold.
        const int32_t hold = static_cast<int32_t>(length * 0.5) -
                             static_cast<int32_t>((note.sound[soundParameter::kDecay] +
                                                   note.sound[soundParameter::kAttack]) * 1000.0);
        note.hold = hold < 0 ? 0 : hold;
        if (offset >= 0) ++pendingUsed;
        return;
    }
}

void InstrumentChannel::reset() {
    for (SynthVoice& voice : voices) voice.reset();
    dropPending();
}

void InstrumentChannel::dropPending() {
    for (PendingNote& note : pending) note.countdown = -1;
    pendingUsed = 0;
}

void InstrumentChannel::process(float**, float** outputs, int32_t frames) {
    float* outL = outputs[0];
    float* outR = outputs[1];
    // With nothing to start or sounding and the chorus idle, the piece would add exact zeros.
    if (pendingUsed != 0 || activeCount != 0 || !chorus.idle()) {
        for (int32_t n = 0; n < frames;) {
            const int32_t stretch = startDueNotes(std::min(frames - n, kStretch));
            renderStretch(outL + n, outR + n, stretch);
            n += stretch;
        }
    }
    if (reverb.getParameter(kReverbMixSetting) > 0.05f) {
        const DenormalScope flushToZero;
        reverb.process(outL, outR, outL, outR, frames, 1);
    }
}

// Every pending note counts down one per frame and starts when its count is 0, so
// the stretch until the next start can be rendered without looking at them.
int32_t InstrumentChannel::startDueNotes(int32_t most) {
    if (!acceptNotes || pendingUsed == 0) return most;
    int32_t stretch = most;
    for (PendingNote& note : pending) {
        if (note.countdown == 0) startPending(note);
        else if (note.countdown > 0) stretch = std::min(stretch, note.countdown);
    }
    for (PendingNote& note : pending) {
        if (note.countdown < 0) continue;
        note.countdown -= stretch;
        if (note.countdown < 0) {
            note.countdown = -1;
            --pendingUsed;
        }
    }
    return stretch;
}

// The voices add into the bus in the order of `active`, as they would frame by frame.
void InstrumentChannel::renderStretch(float* outL, float* outR, int32_t frames) {
    std::fill_n(busL, frames, 0.0f);
    std::fill_n(busR, frames, 0.0f);
    {
        // Every active voice's oscillators, then its envelope, sample and sweep, then
        // its filter; the oscillators and filters of several voices in lanes at once.
        // A voice whose envelope holds and that plays no sample goes from its
        // oscillators straight to its filter, in the lanes where it can: it cannot
        // end in the stretch, so its filter is never run again from voiceIn.
        const DenormalScope flushToZero;
        const int count = activeCount;
        SynthVoice::Stretch stretch[kVoiceCount];
        SynthVoice::Stretch* summed[kVoiceCount];
        VoiceFilter* filtered[kVoiceCount];
        float *in[kVoiceCount], *sweep[kVoiceCount], *out[kVoiceCount];
        bool playing[kVoiceCount], direct[kVoiceCount], done[kVoiceCount] = {};
        for (int j = 0; j < count; ++j) {
            const int v = active[j];
            // A voice without synthesizer sound never steps its envelope.
            if (synthOn[v]) voices[v].beginStretch(stretch[j], frames);
            // A sample that is not on is only looked at, so it stays as it is over the stretch.
            playing[j] = !sampleOn[v] && samplePlaying(v);
            direct[j] = synthOn[v] && !sampleOn[v] && !playing[j];
            summed[j] = &stretch[j];
            // Only a voice that may end in the stretch needs its filter run again.
            if (silentRun[v] + frames >= kQuietFrames) filterBefore[j] = filters[v];
            filtered[j] = &filters[v];
            in[j] = voiceIn[j], sweep[j] = cutoffs[j], out[j] = voiceOut[j];
        }
        // The sweeps depend on nothing the voices do in the stretch.
        renderSweeps(count, frames);
        OscillatorLanes::sumFiltered(laneWidth, summed, direct, filtered, sweep, out, count, frames, done);
        // The others as before, side by side.
        int rest = 0;
        for (int j = 0; j < count; ++j)
            if (!done[j]) {
                summed[rest] = summed[j], filtered[rest] = filtered[j];
                in[rest] = in[j], sweep[rest] = sweep[j], out[rest] = out[j];
                ++rest;
            }
        OscillatorLanes::sum(laneWidth, summed, in, rest, frames);
        for (int j = 0; j < count; ++j)
            endFrom[j] = finishVoice(active[j], stretch[j], playing[j], voiceIn[j], frames);
        FilterLanes::process(laneWidth, filtered, in, sweep, out, rest, frames);
        mixVoices(frames);
    }
    // The chorus stays outside the scope: flushing changes the sample at which its
    // output first is exactly 0, and with that when it bypasses and stops its sweep.
    chorus.addTo(busL, busR, outL, outR, frames);
}

int32_t InstrumentChannel::finishVoice(int v, const SynthVoice::Stretch& stretch, bool playing, float* in,
                                       int32_t frames) {
    // A voice without synthesizer sound never steps its envelope, so only its sample
    // keeps it sounding.
    int32_t endFrom = synthOn[v] ? voices[v].endStretch(stretch, in, frames) : 0;
    if (sampleOn[v]) endFrom = std::max(endFrom, sampleSets[v].addTo(in, frames));
    else if (playing) endFrom = frames;
    return endFrom;
}

void InstrumentChannel::renderSweeps(int count, int32_t frames) {
    if (laneWidth == 1) {
        for (int j = 0; j < count; ++j) sweeps[active[j]].render(cutoffs[j], frames);
        std::fill_n(heldFrames, count, 0);
        return;
    }
    // Most sweeps have long reached their end, and the row of a settled one mostly
    // holds its value already from the stretch before: only rows that change are written.
    FilterSweep* moving[kVoiceCount];
    float* rows[kVoiceCount];
    int movingCount = 0;
    for (int j = 0; j < count; ++j) {
        FilterSweep& sweep = sweeps[active[j]];
        if (!sweep.settled()) {
            heldFrames[j] = 0;
            moving[movingCount] = &sweep;
            rows[movingCount++] = cutoffs[j];
        } else if (heldFrames[j] < frames ||
                   std::bit_cast<uint32_t>(heldCutoff[j]) != std::bit_cast<uint32_t>(sweep.value())) {
            sweep.render(cutoffs[j], frames);
            heldCutoff[j] = sweep.value();
            heldFrames[j] = frames;
        }
    }
    FilterSweep::renderSideBySide(moving, rows, movingCount, frames);
}

// With lanes, every voice's stretch waits to be added with the others, a voice that
// may end with the frames it leaves out set to -0; voice by voice, each goes alone.
// Each frame of the bus gets the voices in the order of `active` either way.
void InstrumentChannel::mixVoices(int32_t frames) {
    const int count = activeCount;
    if (laneWidth == 1) {
        for (int j = 0, i = 0; j < count; ++j)
            if (mixVoice(active[i], j, frames) < frames) removeActive(i);
            else ++i;
        return;
    }
    const float* waiting[kVoiceCount];
    float left[kVoiceCount], right[kVoiceCount];
    int waitingCount = 0;
    for (int j = 0, i = 0; j < count; ++j) {
        const int v = active[i];
        bool adds = true;
        const int32_t end = leaveOutEnded(v, j, frames, adds);
        if (adds) {
            waiting[waitingCount] = voiceOut[j];
            left[waitingCount] = voices[v].pan;
            right[waitingCount] = 1.0f - voices[v].pan;
            ++waitingCount;
        }
        if (end < frames) removeActive(i);
        else ++i;
    }
    addPanned(laneWidth, waiting, left, right, waitingCount, busL, busR, frames);
}

// The frames mixVoice leaves out of the bus become -0 in the voice's row: times a
// pan in 0..1 they add -0, which leaves every sum as it is (a bus that starts at +0
// and is flushed to zero is never a denormal). Before its first loud frame a voice's
// quiet run goes on from the stretch before; from the frame where it reaches the
// quiet frames the voice is left out, and it ends at the first of those from
// endFrom on. After a loud frame the run cannot reach them within a stretch. A voice
// left out over the whole stretch is not added at all.
int32_t InstrumentChannel::leaveOutEnded(int v, int j, int32_t frames, bool& adds) {
    float* y = voiceOut[j];
    const int32_t quiet = silentRun[v];
    if (quiet + frames < kQuietFrames) {
        silentRun[v] = quietRunAfter(y, quiet, frames);
        return frames;
    }
    const int32_t loud = firstLoud(y, frames);
    const int32_t from = std::max(0, kQuietFrames - 1 - quiet);
    const int32_t end = std::max(from, endFrom[j]);
    adds = from > 0 || (loud < frames && end >= loud);
    if (end < loud) {
        if (adds) std::fill(y + from, y + frames, -0.0f);
        float rerun[kStretch];
        filters[v] = filterBefore[j];
        filters[v].process(voiceIn[j], cutoffs[j], rerun, end + 1);
        silentRun[v] = quiet + end + 1;
        return end;
    }
    if (adds && from < loud) std::fill(y + from, y + loud, -0.0f);
    silentRun[v] = loud == frames ? quiet + frames : quietRunAfter(y, quiet, frames);
    return frames;
}

// A voice ends at the first frame after 2000 quiet ones at which neither its
// synthesizer nor its sample sounds any more. Its synthesizer, sample and sweep
// then stand still or restart with the next note, but the filter carries its state
// into the next note, so an ending voice's filter is run again up to that frame.
int32_t InstrumentChannel::mixVoice(int v, int j, int32_t frames) {
    const float pan = voices[v].pan;
    const float* y = voiceOut[j];
    int32_t quiet = silentRun[v];
    // While the quiet run so far and the whole stretch together stay short of the
    // quiet frames, no frame here can end the voice: every frame goes to the bus, and
    // the run goes on from the last loud frame.
    if (quiet + frames < kQuietFrames) {
        const float right = 1.0f - pan;
        for (int32_t n = 0; n < frames; ++n) {
            busL[n] += y[n] * pan;
            busR[n] += y[n] * right;
        }
        silentRun[v] = quietRunAfter(y, quiet, frames);
        return frames;
    }
    for (int32_t n = 0; n < frames; ++n) {
        quiet = std::fabs(y[n]) < kQuietLevel ? quiet + 1 : 0;
        if (quiet < kQuietFrames) {
            busL[n] += y[n] * pan;
            busR[n] += y[n] * (1.0f - pan);
        } else if (n >= endFrom[j]) {
            filters[v] = filterBefore[j];
            filters[v].process(voiceIn[j], cutoffs[j], voiceOut[j], n + 1);
            silentRun[v] = quiet;
            return n;
        }
    }
    silentRun[v] = quiet;
    return frames;
}

void InstrumentChannel::removeActive(int index) {
    for (int i = index + 1; i < activeCount; ++i) active[i - 1] = active[i];
    --activeCount;
}

void InstrumentChannel::startPending(PendingNote& note) {
    const int v = allocateVoice();
    if (v < 0) return;
    setupVoice(v, note);
    silentRun[v] = 0;
    synthOn[v] = !voices[v].isOff() && voices[v].getLevelSum() > 0.0001f;
    sampleOn[v] = samplePlaying(v);
    for (int i = 0; i < activeCount; ++i)
        if (active[i] == v) return;
    active[activeCount++] = v;
}

void InstrumentChannel::setupVoice(int v, const PendingNote& note) {
    using namespace soundParameter;
    const float* p = note.sound;
    const float f = noteTable[noteIndexOf(note.pitch)];

    SynthVoice& voice = voices[v];
    voice.setFrequency(f);
    voice.setLevels(p[kSine], p[kSaw], p[kTriangle], p[kSquare]);
    voice.setupEnvelope(p[kAttack] * 1000.0f, p[kDecay] * 1000.0f, p[kSustain], static_cast<float>(note.hold),
                        p[kRelease] * 1000.0f);
    voice.start();
    voice.pan = p[kPan];

    filters[v].setParameter(filterSetting::kResonance, p[kResonance]);
    filters[v].setParameter(filterSetting::kQ, p[kQ]);
    filters[v].setParameter(filterSetting::kMix, p[kFilterMix]);
    sweeps[v].setup(p[kSweepStart], p[kSweepEnd], p[kSweepTime], p[kSweepTrigger]);
    startSample(v, p[kSampleChoice], f);
}

bool InstrumentChannel::voiceFree(int v) const {
    return (voices[v].isOff() || voices[v].getLevelSum() <= 0.0001f) && !samplePlaying(v) &&
           filters[v].getQuietOutputRun() >= 3;
}

int InstrumentChannel::allocateVoice() {
    int busy = 0;
    int firstFree = -1;
    for (int v = 0; v < kVoiceCount; ++v) {
        if (!voiceFree(v)) ++busy;
        else if (firstFree < 0) firstFree = v;
    }
    if (busy >= kVoiceCount - 1) {
        // The oldest voice makes room for later notes; on equal ages the higher one goes.
        int victim = 0;
        int32_t oldest = -1;
        for (int v = 0; v < kVoiceCount; ++v) {
            const int32_t age = std::max(voices[v].getAge(), sampleAge(v));
            if (age >= oldest) {
                oldest = age;
                victim = v;
            }
        }
        voices[victim].fastRelease(1000);
        fadeOutSample(victim, 1000);
    }
    return firstFree;
}

bool InstrumentChannel::samplePlaying(int v) const { return sampleSets[v].isPlaying(); }
float InstrumentChannel::sampleValue(int v) { return sampleSets[v].nextValue(); }

void InstrumentChannel::startSample(int v, float choice, float frequency) {
    SampleSet& set = sampleSets[v];
    set.choose(choice);
    set.start();
    set.setPitch(frequency);
}

void InstrumentChannel::fadeOutSample(int v, int32_t samples) { sampleSets[v].fadeOut(samples); }
int32_t InstrumentChannel::sampleAge(int v) const { return sampleSets[v].age(); }
