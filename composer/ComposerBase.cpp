#include "composer/ComposerBase.h"
#include "platform/UnitValue.h"

#include "composer/HostTiming.h"

#include <algorithm>
#include <cmath>

namespace {

// Durations in bars by duration index; index 5 repeats 0.5 on purpose.
constexpr float kDurations[] = {1.0f,     0.75f,      2.0f / 3.0f, 0.5f,    0.375f,  0.5f,
                                0.25f,    0.1875f,    1.0f / 6.0f, 0.125f,  0.09375f, 1.0f / 12.0f,
                                0.0625f,  0.03125f,   0.015625f,   0.0078125f};
constexpr int kKeptDurationA = 12;
constexpr int kKeptDurationB = 13;

// The start rule normally ends within a few bars; with vanishing (but not zero)
// weights it gives up after 64 bars as it does for all-zero weights.
constexpr int kStartSlotLimit = 1024;
// Rests the continuation rule may add in one call. With every reachable weight 0
// (bar weights zero before the rhythm block was ever rewritten, or a phrase
// duration of 0) the rule would never end; 1024 rests miss an end slot of
// weight 0.01 with probability 0.98^1024, about 1e-9.
constexpr int kRestPassLimit = 1024;

// Pitch class (0 = C) of pitch index 0; an offset of -48 makes it A (9).
int pitchClassOfLowestNote(int lowestNoteOffset) {
    const int pitchClass = lowestNoteOffset % 12 - 3;
    return pitchClass < 0 ? pitchClass + 12 : pitchClass;
}

// c[j] = (w(0) + .. + w(j)) / sum; every index equally likely when the sum is not positive.
template <typename Weight>
void buildCumulative(Weight weight, int count, float* table) {
    float sum = 0.0f;
    for (int j = 0; j < count; ++j) sum += weight(j);
    if (sum > 0.0f) {
        const float inverse = 1.0f / sum;
        float running = 0.0f;
        for (int j = 0; j < count; ++j) table[j] = running = running + weight(j) * inverse;
    } else {
        for (int j = 0; j < count; ++j) table[j] = static_cast<float>(j + 1) / static_cast<float>(count);
    }
}

// First index whose cumulative weight exceeds u, or -1.
int firstAbove(const float* table, int count, float u) {
    for (int j = 0; j < count; ++j)
        if (table[j] > u) return j;
    return -1;
}

}  // namespace

ComposerBase::ComposerBase(int instrumentCount, int rangeBlockSize, int rangeStride,
                           int composerBlockSize, float** rangeBlocks, int scaleSize,
                           int lowestNoteOffset, int pitchCount, float** scaleBlocks,
                           int durationCount, int barSlotCount, float** rhythmBlocks)
    : NoteSource(instrumentCount),
      soundParameterCount(rangeBlockSize / rangeStride),
      rangeBlockSize(rangeBlockSize),
      rangeStride(rangeStride),
      rangeBlocks(rangeBlocks, rangeBlocks + instrumentCount),
      scaleSize(scaleSize),
      scaleBlocks(scaleBlocks, scaleBlocks + instrumentCount),
      durationCount(durationCount),
      barSlotCount(barSlotCount),
      rhythmBlockSize(durationCount + barSlotCount),
      rhythmBlocks(rhythmBlocks, rhythmBlocks + instrumentCount),
      scaleWasChanged(instrumentCount, false),
      rhythmWasChanged(instrumentCount, false),
      composerBlockSize(composerBlockSize),
      soundVector(static_cast<size_t>(instrumentCount) * soundParameterCount, 0.0f),
      firstNote(instrumentCount, true),
      pitchTable(static_cast<size_t>(instrumentCount) * pitchCount, 0.0f),
      durationTable(static_cast<size_t>(instrumentCount) * durationCount, 0.0f),
      pitchCount(pitchCount),
      pitchStep(1.0f / static_cast<float>(pitchCount)),
      pitchBias(0.1f / static_cast<float>(pitchCount)),
      pitchClassOfIndex0(pitchClassOfLowestNote(lowestNoteOffset)),
      durations(durationCount, 0.0f),
      composerBlock(rangeBlocks[0] + instrumentCount * rangeBlockSize),
      barWeightsZero(instrumentCount, false) {
    for (int d = 0; d < durationCount && d < 16; ++d) durations[d] = kDurations[d];
    // A bar of 2 s at 44.1 kHz until the host's first time record.
    vst::VstTimeInfo initial{};
    initial.sampleRate = 44100.0;
    initial.tempo = 120.0;
    initial.timeSigNumerator = 4;
    updateTiming(initial);
}

bool ComposerBase::updateTiming(const vst::VstTimeInfo& time) {
    if (!hostTiming::isUsable(time)) return false;
    const double s = hostTiming::samplesPerBar(time);
    samplesInBar = s;
    barsPerSample = 1.0 / s;
    samplesPerSlot = s / barSlotCount;
    slotsPerSample = barSlotCount / s;
    return true;
}

double ComposerBase::samplesPerBar() { return samplesInBar; }
bool ComposerBase::wasInterrupted() { return interrupted; }
void ComposerBase::reseed() { randomSource.reseed(); }
void ComposerBase::setSeed(uint32_t seed) { randomSource.setSeed(seed); }

void ComposerBase::restart() { std::fill(firstNote.begin(), firstNote.end(), true); }

void ComposerBase::setTranspose(int key) {
    while (key > 6) key -= 12;
    while (key < -5) key += 12;
    transposition = key;
}

void ComposerBase::scaleChanged(int instrument) {
    if (isInstrument(instrument)) scaleWasChanged[instrument] = true;
}

void ComposerBase::rhythmBlockChanged(int instrument) {
    if (!isInstrument(instrument)) return;
    float* block = rhythmBlocks[instrument];
    for (int d = 0; d < durationCount; ++d)
        if (d != kKeptDurationA && d != kKeptDurationB) block[d] = 0.0f;
    for (int b = 1; b < barSlotCount; ++b) block[durationCount + b] = block[durationCount];
    rhythmWasChanged[instrument] = true;
}

// ---- placement -------------------------------------------------------------

ComposerBase::SlotPosition ComposerBase::slotPosition(double position) const {
    const double x = barSlotCount * position / samplesInBar;
    double n = std::trunc(x);
    // A position a hair before a slot boundary belongs to the next slot.
    if (1.0 - (x - n) < barsPerSample) n += 1.0;
    n = std::fmod(n, static_cast<double>(barSlotCount));
    if (n < 0.0) n += barSlotCount;
    // (x - floor(x)) * samplesPerSlot, without the rounding that makes one sample 0.99999.
    return {static_cast<long>(n), position - std::floor(x) * samplesPerSlot};
}

float ComposerBase::barWeight(long slot, int instrument) {
    const float* bars = rhythmBlocks[instrument] + durationCount;
    if (rhythmWasChanged[instrument]) {
        float sum = 0.0f;
        for (int b = 0; b < barSlotCount; ++b) sum += unitValue(bars[b]);
        barWeightsZero[instrument] = sum == 0.0f;
    }
    slot %= barSlotCount;
    if (slot < 0) slot += barSlotCount;
    if (slot == 0 && barWeightsZero[instrument]) return 0.5f;
    return unitValue(bars[slot]);
}

bool ComposerBase::acceptRequest(const vst::VstTimeInfo& time, double posInBar, float previousStart,
                                 float previousDuration, int instrument) {
    return updateTiming(time) && isInstrument(instrument) && std::isfinite(posInBar) &&
           std::isfinite(previousStart) && std::isfinite(previousDuration);
}

float ComposerBase::nextNoteStart(int, vst::VstTimeInfo time, double posInBar, float previousStart,
                                  float previousDuration, int instrument) {
    interrupted = false;
    if (!acceptRequest(time, posInBar, previousStart, previousDuration, instrument)) return -1.0f;
    if (firstNote[instrument]) return startRule(posInBar, instrument);
    // Our durations are at most a bar; the clamp keeps slot arithmetic bounded whatever comes back.
    return continuationRule(posInBar, previousStart, std::clamp(previousDuration, 0.0f, 1.0f), instrument);
}

float ComposerBase::startRule(double posInBar, int instrument) {
    const SlotPosition start = slotPosition(posInBar);
    long slot = start.slot;
    double lead = 0.0;
    if (start.offset >= 1.0) {
        slot += 1;
        lead = samplesPerSlot - start.offset;
    }
    float sum = 0.0f;
    for (int k = 0;; ++k, ++slot) {
        if (slot >= barSlotCount) slot -= barSlotCount;
        const float w = barWeight(slot, instrument);
        sum += w;
        if (2.0f * w > unitDraw()) {
            firstNote[instrument] = false;
            return static_cast<float>(k * samplesPerSlot + lead);
        }
        // Nothing to start on: answer a bar later and try again from there.
        if ((k > 16 && sum == 0.0f) || k >= kStartSlotLimit)
            return static_cast<float>(barSlotCount * samplesPerSlot);
    }
}

float ComposerBase::continuationRule(double posInBar, float previousStart, float previousDuration,
                                     int instrument) {
    const float bar = static_cast<float>(samplesInBar);
    float end = previousDuration * bar + previousStart;
    const long s0 = slotPosition(posInBar + previousStart).slot;
    float total = previousDuration;
    long e = s0;
    for (int pass = 0; pass < kRestPassLimit; ++pass) {
        const long eNew = s0 + static_cast<long>(std::floor(static_cast<float>(barSlotCount) * total));
        // Only bar weights above 0.5 cut the sounding note (or rest) short.
        for (long s = pass == 0 ? e + 1 : e; s <= eNew; ++s) {
            if (2.0f * (barWeight(s, instrument) - 0.5f) > unitDraw()) {
                interrupted = true;
                return static_cast<float>((s - s0) * samplesPerSlot + previousStart);
            }
        }
        e = eNew;
        if (unitDraw() < 2.0f * barWeight(e, instrument)) return end;
        const float rest = restDuration(instrument);
        end += rest * bar;
        total += rest;
    }
    return end;
}

// ---- durations -------------------------------------------------------------

float ComposerBase::restDuration(int instrument) { return ComposerBase::noteDuration(instrument); }

float ComposerBase::noteDuration(int instrument) {
    rhythmWasChanged[instrument] = false;
    float* table = &durationTable[static_cast<size_t>(instrument) * durationCount];
    const float* weights = rhythmBlocks[instrument];
    buildCumulative([weights](int d) { return weights[d]; }, durationCount, table);
    return durations[std::max(0, firstAbove(table, durationCount, unitDraw()))];
}

// ---- pitch -----------------------------------------------------------------

void ComposerBase::buildPitchTable(int instrument) {
    const float* scale = scaleBlocks[instrument];
    const int shift = pitchClassOfIndex0;
    const int classes = scaleSize;
    buildCumulative([scale, shift, classes](int j) { return scale[(j + shift) % classes]; }, pitchCount,
                    &pitchTable[static_cast<size_t>(instrument) * pitchCount]);
}

int ComposerBase::pitchIndex(int instrument, float draw) const {
    const float lo = composerBlock[composerBlockSize * instrument];
    const float hi = composerBlock[composerBlockSize * instrument + 1];
    return firstAbove(&pitchTable[static_cast<size_t>(instrument) * pitchCount], pitchCount,
                      lo + (hi - lo) * draw);
}

int ComposerBase::transposed(int index) const {
    int t = index + transposition;
    if (t < 0) t += 12;
    if (t >= pitchCount) t -= 12;
    return t;
}

float ComposerBase::notePitch(int instrument) {
    scaleWasChanged[instrument] = false;
    buildPitchTable(instrument);
    const int index = pitchIndex(instrument, unitDraw());
    return normalizedPitch(index < 0 ? 0 : transposed(index));
}

// Phrase pitches use the table as last built unless the scale changed since.
void ComposerBase::refreshPitchTable(int instrument) {
    if (!scaleWasChanged[instrument]) return;
    buildPitchTable(instrument);
    scaleWasChanged[instrument] = false;
}

float ComposerBase::phrasePitch(int instrument, float draw) {
    refreshPitchTable(instrument);
    return normalizedPitch(transposed(std::max(0, pitchIndex(instrument, draw))));
}

bool ComposerBase::drawForPitch(int instrument, float pitch, float& draw) {
    refreshPitchTable(instrument);
    const float* table = &pitchTable[static_cast<size_t>(instrument) * pitchCount];
    const float lo = composerBlock[composerBlockSize * instrument];
    const float hi = composerBlock[composerBlockSize * instrument + 1];
    const int played = static_cast<int>(pitch * static_cast<float>(pitchCount));
    // Transposition folds at the ends, so the untransposed index may lie an octave off.
    for (const int octave : {0, -12, 12}) {
        const int j = played - transposition + octave;
        if (j < 0 || j >= pitchCount || transposed(j) != played) continue;
        // Index j answers the values [table[j - 1], table[j]); aim at the middle of its part of the band.
        const float below = std::max(j > 0 ? table[j - 1] : lo, lo);
        const float above = std::min(table[j], hi);
        const float u = hi > lo ? ((below + above) * 0.5f - lo) / (hi - lo) : 0.0f;
        if (u >= 0.0f && u < 1.0f && pitchIndex(instrument, u) == j) {
            draw = u;
            return true;
        }
    }
    return false;
}

// ---- sound -----------------------------------------------------------------

float ComposerBase::soundValue(int instrument, int parameter) {
    const float* pair = rangeBlocks[instrument] + rangeStride * parameter;
    return pair[0] + (pair[1] - pair[0]) * unitDraw();
}

float* ComposerBase::noteSound(int instrument) {
    float* sound = &soundVector[static_cast<size_t>(instrument) * soundParameterCount];
    for (int j = 0; j < soundParameterCount; ++j) sound[j] = soundValue(instrument, j);
    return sound;
}
