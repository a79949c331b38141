/*
 * Lays a preset out as the flat float array the plug-in indexes, then serialises it.
 * parameterValues starts from zeros and lets putVoice, putEffects and putComposer each write one
 * instrument's share at offsets taken from the layout constants. programChunk then writes that
 * array and the four sample setups as length-prefixed blocks. The constants, the enums and the
 * order of the local arrays have to agree, since a wrong index lands silently in another
 * parameter.
 */
#include "tools/make-presets/ProgramChunk.h"

#include <cstring>

#include "host/ByteWriter.h"

namespace presets {

namespace {

// The plug-in's parameter layout.
constexpr int kChannelParams = 38;
// The blocks follow each other without gaps: 3 + 2 * 38 * 4 = 307 is the composer base, 307 + 20 *
// 4 = 387 the scale base, 387 + 12 * 4 = 435 the rhythm base, and 435 + 32 * 4 = 563 this count.
// Resizing one block shifts all that follow.
constexpr int kParamCount = 8 * kChannelParams + 259;
constexpr int kRangeBase = 3;
constexpr int kComposerBase = 8 * kChannelParams + 3;
constexpr int kScaleBase = 8 * kChannelParams + 83;
constexpr int kRhythmBase = 8 * kChannelParams + 131;

enum ChannelParam {
    kSine = 0, kSaw, kTriangle, kSquare, kAttack, kDecay, kSustain, kRelease,
    kSweepFrom, kSweepTo, kSweepTime, kSweepTrigger, kResonance, kQ, kDry, kPan,
    kReserved = 16, kChorus = 23, kSampleChoice = 31, kReverb = 32,
};

enum ComposerSlot {
    kRangeLo = 0, kRangeHi = 1, kRepeat = 2, kNewPitch = 3, kRewritePitch = 4, kNewSound = 5,
    kRewriteSound = 6, kBarMask = 7, kEcho = 10, kEchoLag = 12, kInstrumentOn = 14,
};

constexpr int kSixteenth = 12;
constexpr int kThirtySecond = 13;

// Low and high are neighbours in the array. For instrument 1 and kAttack, low goes to 3 + 76 + 8 =
// 87 and high to 88.
void put(std::vector<float>& v, int instrument, int param, Range r) {
    const int low = kRangeBase + 2 * kChannelParams * instrument + 2 * param;
    v[low] = r.low;
    v[low + 1] = r.high;
}

void putVoice(std::vector<float>& v, int i, const Voice& s) {
    const Range ranges[] = {s.sine, s.saw, s.triangle, s.square, s.attack, s.decay, s.sustain, s.release,
                            s.sweepFrom, s.sweepTo, s.sweepTime};
    // p doubles as the parameter index, so ranges has to keep the order of ChannelParam from kSine
    // to kSweepTime.
    for (int p = 0; p < int(std::size(ranges)); ++p) put(v, i, p, ranges[p]);
    // The trigger pair always spans half the range: [0.5, 1) is on, [0, 0.5) off.
    put(v, i, kSweepTrigger, s.sweep ? Range{0.5f, 1.0f} : Range{0.0f, 0.5f});
    put(v, i, kResonance, s.resonance);
    put(v, i, kQ, s.q);
    put(v, i, kDry, s.dry);
    put(v, i, kPan, s.pan);
    put(v, i, kReserved, {0.0f, 0.5f});
    put(v, i, kSampleChoice, {0.0f, 1.0f});
}

void putEffects(std::vector<float>& v, int i, const Chorus& c, const Reverb& r) {
    const float chorus[] = {c.volume, c.depthL, c.freqL, c.feedbackL, c.depthR, c.freqR, c.feedbackR, c.width};
    // fixed makes low and high equal, so a draw between them has one possible result.
    for (int k = 0; k < 8; ++k) put(v, i, kChorus + k, fixed(chorus[k]));
    const float reverb[] = {r.feedback, r.damping, r.roomSize, r.early, r.width, r.mix};
    for (int k = 0; k < 6; ++k) put(v, i, kReverb + k, fixed(reverb[k]));
}

void putComposer(std::vector<float>& v, int i, const Instrument& in) {
    float* slots = &v[kComposerBase + 20 * i];
    slots[kRangeLo] = in.pitch.low;
    slots[kRangeHi] = in.pitch.high;
    slots[kRepeat] = in.repeat;
    slots[kNewPitch] = in.newPitch;
    slots[kRewritePitch] = in.rewritePitch;
    slots[kNewSound] = in.newSound;
    slots[kRewriteSound] = in.rewriteSound;
    slots[kBarMask] = in.loopBars;
    slots[kEcho] = in.echo;
    slots[kEchoLag] = in.echoLag;
    slots[kInstrumentOn] = in.on ? 1.0f : 0.0f;
    for (int k = 0; k < 12; ++k) v[kScaleBase + 12 * i + k] = in.scale[k];
    float* rhythm = &v[kRhythmBase + 32 * i];
    // The 1/16-bar weight is constant, so thirtySeconds is relative to it: 0.5 gives weights of 1
    // to 0.5. The other entries below 16 stay zero.
    rhythm[kSixteenth] = 1.0f;
    rhythm[kThirtySecond] = in.thirtySeconds;
    for (int slot = 0; slot < 16; ++slot) rhythm[16 + slot] = in.density;
}

// Copies the bit pattern, as a cast would convert the value: 1.0f goes out as the bytes 00 00 80
// 3F.
void putFloat(host::ByteWriter& w, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    w.u32le(bits);
}

// One channel's sample setup: slot count, the names, then enabled, pitch and gain per slot.
std::vector<uint8_t> sampleSetup(const std::array<SampleSlot, 4>& slots) {
    host::ByteWriter w;
    w.u32le(uint32_t(slots.size()));
    for (const SampleSlot& s : slots) {
        w.text(s.file);
        w.u8(0);
    }
    for (const SampleSlot& s : slots) {
        w.u32le(s.enabled ? 1 : 0);
        putFloat(w, s.pitch);
        putFloat(w, s.gain);
    }
    return std::move(w.bytes());
}

}  // namespace

std::vector<float> parameterValues(const FactoryPreset& preset) {
    std::vector<float> v(kParamCount, 0.0f);
    v[1] = 1.0f;  // MIDI trigger off: the piece runs with the transport
    for (int i = 0; i < 4; ++i) {
        const Instrument& in = preset.instruments[size_t(i)];
        putVoice(v, i, in.voice);
        putEffects(v, i, in.chorus, in.reverb);
        putComposer(v, i, in);
    }
    return v;
}

// The chunk holds the value count, the values, the rack's size and the rack. The rack is built
// first because its size goes in front of it; inside, each instrument's setup has its own size in
// front too.
std::vector<uint8_t> programChunk(const FactoryPreset& preset) {
    const std::vector<float> values = parameterValues(preset);
    host::ByteWriter rack;
    rack.u32le(4);
    for (const Instrument& in : preset.instruments) {
        const std::vector<uint8_t> setup = sampleSetup(in.samples);
        rack.u32le(uint32_t(setup.size()));
        rack.append(setup.data(), setup.size());
    }
    host::ByteWriter w;
    w.u32le(uint32_t(values.size()));
    for (float f : values) putFloat(w, f);
    w.u32le(uint32_t(rack.size()));
    w.append(rack.bytes().data(), rack.size());
    return std::move(w.bytes());
}

}  // namespace presets
