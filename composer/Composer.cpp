#include "composer/Composer.h"

#include <algorithm>
#include <cmath>

#include "composer/PhraseBarListener.h"
#include "platform/UnitValue.h"

namespace {

constexpr int kEventsPerSlab = 4096;
constexpr float kInitialBar = 88200.0f;
constexpr int kPhraseBars = 6;
// A chosen loop bar is answered by this many further decisions before a new one is chosen.
constexpr int kRepeatedDecisions = 3;
// Starts past kRepeatedDecisions, so the first decision chooses.
constexpr int kCounterStart = 5000;

}  // namespace

struct Composer::LiveOnly {
    LiveOnly(Composer& c, int i) : c(c), i(i), repeatProb(c.repeatProb[i]), looping(c.looping[i]) {
        c.repeatProb[i] = 0.0f;
        c.looping[i] = false;
    }
    ~LiveOnly() {
        c.repeatProb[i] = repeatProb;
        c.looping[i] = looping;
    }
    Composer& c;
    int i;
    float repeatProb;
    bool looping;
};

Composer::Composer(int instrumentCount, int rangeBlockSize, int rangeStride, int composerBlockSize,
                   float** rangeBlocks, int scaleSize, int lowestNoteOffset, int pitchCount,
                   float** scaleBlocks, int durationCount, int barSlotCount, float** rhythmBlocks)
    : ComposerBase(instrumentCount, rangeBlockSize, rangeStride, composerBlockSize, rangeBlocks,
                   scaleSize, lowestNoteOffset, pitchCount, scaleBlocks, durationCount, barSlotCount,
                   rhythmBlocks),
      eventBar(instrumentCount, 0.0f),
      eventOffset(instrumentCount, 0.0f),
      eventDuration(instrumentCount, 0.0f),
      eventPitch(instrumentCount, 0.0f),
      scratchSound(soundParameterCount, 0.0f),
      pool(soundParameterCount, kEventsPerSlab),
      recording(pool, instrumentCount, soundParameterCount, kInitialBar),
      phraseA(pool, this, kPhraseBars, instrumentCount, soundParameterCount, kInitialBar),
      phraseB(pool, this, kPhraseBars, instrumentCount, soundParameterCount, kInitialBar),
      loopBar(instrumentCount, 0),
      loopCounter(instrumentCount, kCounterStart),
      looping(instrumentCount, false),
      repeatProb(instrumentCount, 0.0f),
      spareSlot9(instrumentCount, 0.0f),
      newPitch(instrumentCount, 0.0f),
      rewritePitch(instrumentCount, 0.0f),
      barMask1(instrumentCount, 0.0f),
      barMask2(instrumentCount, 0.0f),
      newSound(instrumentCount, 0.0f),
      rewriteSound(instrumentCount, 0.0f),
      pitchHistory(static_cast<size_t>(instrumentCount) * historyLength, 0.0f),
      historyWrite(instrumentCount, 0),
      historyFull(instrumentCount, false),
      echoProbability(instrumentCount, 0.0f),
      echoLagLimit(instrumentCount, 0.0f),
      echoCountLimit(instrumentCount, 0.0f),
      echoLag(instrumentCount, 0),
      echoRemaining(instrumentCount, 0),
      armed(instrumentCount, true) {}

Composer::~Composer() = default;

void Composer::setSpareParameter(float* param) { spareParam = param; }
void Composer::setModeParameter(float* param) { modeParam = param; }
void Composer::setPhraseBarListener(PhraseBarListener* listener) { barListener = listener; }

void Composer::setComposerParameter(int instrument, int setting, float value) {
    if (!isInstrument(instrument)) return;
    switch (setting + 2) {
    case 2:
        repeatProb[instrument] = value;
        if (value > 0.01f) decideLoopBar(instrument, true);
        break;
    case 3: newPitch[instrument] = value; break;
    case 4: rewritePitch[instrument] = value; break;
    case 5: newSound[instrument] = value; break;
    case 6: rewriteSound[instrument] = value; break;
    case 7: barMask1[instrument] = value; break;
    case 8: barMask2[instrument] = value; break;
    case 9: spareSlot9[instrument] = value; break;
    case 10: echoProbability[instrument] = value; break;
    case 12: echoLagLimit[instrument] = value; break;
    case 13: echoCountLimit[instrument] = value; break;
    default: break;
    }
}

float Composer::nextNoteStart(int bar, vst::VstTimeInfo time, double posInBar, float previousStart,
                              float previousDuration, int instrument) {
    if (!acceptRequest(time, posInBar, previousStart, previousDuration, instrument)) return -1.0f;
    const int i = instrument;
    const double S = samplesInBar;
    recording.setSamplesPerBar(static_cast<float>(S));
    phrase->setSamplesPerBar(static_cast<float>(S));
    if (!phrase->isComplete()) composePhrase(time);
    if (replaying()) return recording.timeToNext(bar, posInBar, i, true);

    // The live placement runs even while looping: its draws and its effect on
    // firstNote and interrupted belong to the stream.
    float t = ComposerBase::nextNoteStart(bar, time, posInBar, previousStart, previousDuration, i);
    const bool crossing = t + posInBar >= S || t + posInBar == 0.0;
    eventBar[i] = static_cast<float>(bar);
    eventOffset[i] = static_cast<float>(posInBar);
    if (!crossing) {
        armed[i] = true;
    } else if (armed[i] && !looping[i]) {
        const int b = decideLoopBar(i, true);
        if (looping[i]) phrase->jumpToBar(b, i);
        armed[i] = false;
    }
    if (looping[i]) {
        t = phrase->timeToNext(bar, posInBar, i);
        if (!looping[i]) armed[i] = false;
        if (crossing) reportPhraseBar(i, phrase->currentBar(i) + 1);
    } else if (crossing) {
        reportPhraseBar(i, 0);
    }
    eventOffset[i] += t;
    if (eventOffset[i] >= S) {
        eventOffset[i] -= static_cast<float>(S);
        eventBar[i] += 1.0f;
    }
    return t;
}

void Composer::reportPhraseBar(int instrument, int phraseBar) {
    if (barListener != nullptr) barListener->phraseBarPlayed(instrument, phraseBar);
}

float Composer::noteDuration(int instrument) {
    if (replaying()) return recording.currentDuration(instrument);
    return eventDuration[instrument] =
               looping[instrument] ? phrase->currentDuration(instrument) : ComposerBase::noteDuration(instrument);
}

float Composer::restDuration(int instrument) {
    // A phrase note of no length would never let the rest passes move on.
    if (looping[instrument] && phrase->currentDuration(instrument) > 0.0f)
        return phrase->currentDuration(instrument);
    return ComposerBase::noteDuration(instrument);
}

float Composer::notePitch(int instrument) {
    const int i = instrument;
    if (replaying()) return recording.currentPitch(i);
    float p;
    if (looping[i] && unitDraw() > newPitch[i]) {
        p = phrasePitch(i, phrase->currentPitch(i));
    } else {
        p = echoCheck(i) ? echoPitch(i) : ComposerBase::notePitch(i);
        // Stored as the draw that gives this pitch back; where none can (an echo from
        // outside the range band), as the pitch itself, as phrases always kept it.
        if (looping[i] && unitDraw() < rewritePitch[i]) {
            float draw;
            phrase->setCurrentPitch(i, drawForPitch(i, p, draw) ? draw : p);
        }
    }
    eventPitch[i] = p;
    pushHistory(i, p);
    return p;
}

float* Composer::noteSound(int instrument) {
    const int i = instrument;
    if (replaying()) {
        float* stored = recording.takeSound(i);
        return stored != nullptr ? stored : scratchSound.data();
    }
    float* stored = looping[i] ? phrase->takeSound(i) : nullptr;
    float* sound = stored != nullptr ? phraseNoteSound(i, stored) : ComposerBase::noteSound(i);
    recording.record(i, eventBar[i], eventOffset[i], eventPitch[i], eventDuration[i], sound);
    return sound;
}

// The phrase note's sound, each value renewed with probability newSound and the
// renewed value written back with probability rewriteSound.
float* Composer::phraseNoteSound(int instrument, float* stored) {
    const int i = instrument;
    std::copy(stored, stored + soundParameterCount, scratchSound.begin());
    for (int j = 0; j < soundParameterCount; ++j) {
        if (unitDraw() < newSound[i]) scratchSound[j] = soundValue(i, j);
        if (unitDraw() < rewriteSound[i]) stored[j] = scratchSound[j];
    }
    return scratchSound.data();
}

void Composer::pushHistory(int instrument, float pitch) {
    int& write = historyWrite[instrument];
    pitchHistory[static_cast<size_t>(instrument) * historyLength + write] = pitch;
    if (++write == historyLength) {
        write = 0;
        historyFull[instrument] = true;
    }
}

bool Composer::echoCheck(int instrument) {
    if (!historyFull[instrument]) return false;
    if (echoRemaining[instrument] > 0) return true;
    if (!(unitDraw() < echoProbability[instrument])) return false;
    const float lag = static_cast<float>(draw()) * echoLagLimit[instrument] * 0.00030517f;
    // Lags beyond the ring (limits above 1.0 from a host) repeat its oldest pitch.
    echoLag[instrument] = lag >= 2.0f ? (lag < historyLength - 1 ? static_cast<int>(lag) : historyLength - 1) : 2;
    echoRemaining[instrument] = echoLag[instrument];
    return true;
}

float Composer::echoPitch(int instrument) {
    echoRemaining[instrument] -= 1;
    int k = historyWrite[instrument] - echoLag[instrument];
    if (k < 0) k += historyLength;
    return pitchHistory[static_cast<size_t>(instrument) * historyLength + k];
}

void Composer::restart() {
    recording.rewind();
    phrase->rewindToCurrentBars();
    std::fill(loopBar.begin(), loopBar.end(), 0);
    std::fill(loopCounter.begin(), loopCounter.end(), kCounterStart);
    ComposerBase::restart();
}

int Composer::decideLoopBar(int instrument, bool decide) {
    const int i = instrument;
    if (!decide) return loopBar[i];
    looping[i] = unitDraw() < repeatProb[i];
    if (loopCounter[i] < kRepeatedDecisions) {
        loopCounter[i] += 1;
        return loopBar[i];
    }
    const float u = unitDraw();
    // Bar k may loop when bit 32 >> k of the mask is set.
    const int mask = static_cast<int>(std::floor(static_cast<float>(maskScale) * unitValue(barMask1[i])));
    int allowed[kPhraseBars];
    int count = 0;
    for (int k = 0; k < kPhraseBars; ++k)
        if (mask & ((maskScale >> 1) >> k)) allowed[count++] = k;
    loopBar[i] = count > 0 ? allowed[std::min(count - 1, static_cast<int>(static_cast<float>(count) * u))] : 0;
    loopCounter[i] = 0;
    return loopBar[i];
}

bool Composer::loopCounterRunning(int instrument) { return loopCounter[instrument] != 0; }

Composer::Draft Composer::draftNote(int instrument, int bar, const vst::VstTimeInfo& time, float previousStart,
                                   float previousDuration) {
    Draft note;
    note.start = ComposerBase::nextNoteStart(bar, time, 0.0, previousStart, previousDuration, instrument);
    if (note.start < 0.0f) return note;
    note.duration = ComposerBase::noteDuration(instrument);
    note.draw = unitDraw();
    note.sound = ComposerBase::noteSound(instrument);
    return note;
}

void Composer::composePhrase(vst::VstTimeInfo time) {
    std::fill(firstNote.begin(), firstNote.end(), true);
    if (!updateTiming(time)) return;
    const double S = samplesInBar;
    spare->reset(static_cast<float>(S));
    time.samplePos = 0.0;
    time.ppqPos = 0.0;
    for (int i = 0; i < instrumentCount; ++i) {
        const LiveOnly live(*this, i);
        int last = -1, barNumber = 0;
        float previousStart = 0.0f, previousDuration = 0.0f;
        for (;;) {
            const Draft note = draftNote(i, barNumber, time, previousStart, previousDuration);
            if (note.start < 0.0f) break;
            // The start rule found nothing and answered one bar from the phrase start:
            // count it from where the phrase has got to, so the phrase moves on.
            const float t = firstNote[i] ? note.start + previousStart : note.start;
            previousDuration = note.duration;
            const double x = t / S;
            int bar = static_cast<int>(std::floor(x));
            const double offset = (x - bar) * S;
            previousStart = t;
            // Empty bars are left out: the note moves back to the bar after the last one.
            if (bar > last + 1) {
                previousStart = static_cast<float>(t - (bar - last - 1) * S);
                bar = last + 1;
            }
            spare->append(i, static_cast<float>(bar), static_cast<float>(offset), note.draw, note.duration, note.sound);
            last = barNumber = bar;
            if (bar >= kPhraseBars) break;
        }
    }
    std::fill(firstNote.begin(), firstNote.end(), true);
    std::swap(phrase, spare);
    spare->reset(static_cast<float>(S));
}

void Composer::recomposePhraseBar(int instrument, int bar, vst::VstTimeInfo time) {
    if (!isInstrument(instrument) || bar < 0 || bar >= kPhraseBars) return;
    const int i = instrument;
    if (!phrase->isComplete()) composePhrase(time);
    if (!phrase->isComplete() || !updateTiming(time)) return;
    const double S = samplesInBar;
    const LiveOnly live(*this, i);
    time.samplePos = 0.0;
    time.ppqPos = 0.0;
    float previousStart = 0.0f, previousDuration = 0.0f;
    bool first = true;
    for (;;) {
        const Draft note = draftNote(i, bar, time, previousStart, previousDuration);
        if (note.start < 0.0f) break;
        previousStart = note.start;
        previousDuration = note.duration;
        const double x = note.start / S;
        const double k = std::floor(x);
        if (k == 0.0) {
            phrase->recordInBar(i, bar, static_cast<float>(x), note.draw, note.duration, note.sound, first);
            first = false;
            continue;
        }
        // A first note beyond the bar still goes into it, at its place within its own bar.
        if (first) phrase->recordInBar(i, bar, static_cast<float>(x - k), note.draw, note.duration, note.sound, true);
        break;
    }
    phrase->markRecomposed(i, bar);
}

bool Composer::isRecordingEmpty() const { return recording.isEmpty(); }

const uint8_t* Composer::phraseState() { return phrase->serialize(); }

void Composer::loadPhraseState(const uint8_t* buffer, size_t size) { phrase->load(buffer, size); }
