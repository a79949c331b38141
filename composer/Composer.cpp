/*
 * Composes notes one at a time per instrument: nextNoteStart places a note, then noteDuration,
 * notePitch and noteSound complete it, in that order, because noteSound records the event the
 * others left in the instrument's state. A note comes from the base rules, from a looping bar of a
 * six-bar phrase, or, while replaying, from the recording. The phrase is drafted by the base rules
 * into a spare store and swapped in when finished. The recording and both phrase stores share one
 * event pool. Live and phrase composing take their draws from the same stream, so an added or
 * skipped draw changes what follows.
 */
#include "composer/Composer.h"

#include <algorithm>
#include <cmath>

#include "composer/PhraseBarListener.h"
#include "platform/UnitValue.h"

namespace {

constexpr int kEventsPerSlab = 4096;
constexpr float kInitialBar = 88200.0f;
// Tied to kMaskScale: six bars need six mask bits, and 2^6 is 64. Changing one requires changing
// the other.
constexpr int kPhraseBars = 6;
// A chosen loop bar is answered by this many further decisions before a new one is chosen.
constexpr int kRepeatedDecisions = 3;
// Starts past kRepeatedDecisions, so the first decision chooses.
constexpr int kCounterStart = 5000;
// The bar mask setting scaled to six bits, one per phrase bar.
constexpr int kMaskScale = 64;

}  // namespace

// Switches looping off for one instrument while phrase notes are drafted, so that restDuration
// answers from the base rules and not from the phrase being replaced. The destructor puts both
// values back on whichever way the scope is left.
struct Composer::LiveOnly {
    explicit LiveOnly(InstrumentState& s) : s(s), repeatProb(s.repeatProb), looping(s.looping) {
        s.repeatProb = 0.0f;
        s.looping = false;
    }
    ~LiveOnly() {
        s.repeatProb = repeatProb;
        s.looping = looping;
    }
    InstrumentState& s;
    float repeatProb;
    bool looping;
};

// There are two phrase stores so that composePhrase can fill one while the other stays whole. The
// counters start high, which makes the first loop decision choose a bar.
Composer::Composer(int instrumentCount, int rangeBlockSize, int rangeStride, int composerBlockSize,
                   float** rangeBlocks, int scaleSize, int lowestNoteOffset, int pitchCount,
                   float** scaleBlocks, int durationCount, int barSlotCount, float** rhythmBlocks)
    : ComposerBase(instrumentCount, rangeBlockSize, rangeStride, composerBlockSize, rangeBlocks,
                   scaleSize, lowestNoteOffset, pitchCount, scaleBlocks, durationCount, barSlotCount,
                   rhythmBlocks),
      state(instrumentCount, InstrumentState{.loopCounter = kCounterStart}),
      scratchSound(soundParameterCount, 0.0f),
      pool(soundParameterCount, kEventsPerSlab),
      recording(pool, instrumentCount, soundParameterCount, kInitialBar),
      phraseA(pool, this, kPhraseBars, instrumentCount, soundParameterCount, kInitialBar),
      phraseB(pool, this, kPhraseBars, instrumentCount, soundParameterCount, kInitialBar) {}

Composer::~Composer() = default;

// This setter and the next keep the address, not the value, so the caller's float must stay in
// place while the composer is in use.
void Composer::setSpareParameter(float* param) { spareParam = param; }
void Composer::setModeParameter(float* param) { modeParam = param; }
void Composer::setPhraseBarListener(PhraseBarListener* listener) { barListener = listener; }

// Settings count from 0 and the slots below from 2, so setting 5 is slot 7, the bar mask. An
// unknown instrument or slot changes nothing.
void Composer::setComposerParameter(int instrument, int setting, float value) {
    if (!isInstrument(instrument)) return;
    InstrumentState& s = state[instrument];
    // Slots 8 (barMask2), 9 and 11 are kept in the program only.
    switch (setting + 2) {
    case 2:
        s.repeatProb = value;
        // Decides at once instead of at the next bar line, which takes one or two draws. A value
        // of 0.01 or less leaves the current looping state as it is.
        if (value > 0.01f) decideLoopBar(instrument, true);
        break;
    case 3: s.newPitch = value; break;
    case 4: s.rewritePitch = value; break;
    case 5: s.newSound = value; break;
    case 6: s.rewriteSound = value; break;
    case 7: s.barMask = value; break;
    case 10: s.echoProbability = value; break;
    case 12: s.echoLagLimit = value; break;
    case 13: s.echoCountLimit = value; break;
    default: break;
    }
}

// Answers the distance from posInBar to the next note, or -1 when the request is not accepted. Bar
// lengths are set before anything is read or stored, and a missing phrase is composed on the way.
float Composer::nextNoteStart(int bar, vst::VstTimeInfo time, double posInBar, float previousStart,
                              float previousDuration, int instrument) {
    if (!acceptRequest(time, posInBar, previousStart, previousDuration, instrument)) return -1.0f;
    const int i = instrument;
    InstrumentState& s = state[i];
    const double S = samplesInBar;
    recording.setSamplesPerBar(static_cast<float>(S));
    phrase->setSamplesPerBar(static_cast<float>(S));
    if (!phrase->isComplete()) composePhrase(time);
    // Replay returns here, before the live placement, and so takes none of its draws.
    if (replaying()) return recording.timeToNext(bar, posInBar, i, true);

    // The live placement runs even while looping: its draws and its effect on
    // firstNote and interrupted belong to the stream.
    float t = ComposerBase::nextNoteStart(bar, time, posInBar, previousStart, previousDuration, i);
    // With a bar of 88200 and posInBar at 88000, t = 300 reaches 88300 and crosses the bar line. A
    // note exactly at a bar's start counts as well.
    const bool crossing = t + posInBar >= S || t + posInBar == 0.0;
    s.eventBar = static_cast<float>(bar);
    s.eventOffset = static_cast<float>(posInBar);
    if (!crossing) {
        // A note inside a bar arms the decision and a crossing uses it up, so several crossings in
        // a row lead to one decision only.
        s.armed = true;
    } else if (s.armed && !s.looping) {
        const int b = decideLoopBar(i, true);
        // The phrase moves only if the decision turned looping on; the bar number is returned
        // either way.
        if (s.looping) phrase->jumpToBar(b, i);
        s.armed = false;
    }
    if (s.looping) {
        // The phrase's start replaces the live one, but crossing still describes the live
        // placement.
        t = phrase->timeToNext(bar, posInBar, i);
        // The phrase store holds this composer, and looping can change during the call. Disarming
        // then makes a new decision wait for another note inside a bar.
        if (!s.looping) s.armed = false;
        if (crossing) reportPhraseBar(i, phrase->currentBar(i) + 1);
    } else if (crossing) {
        reportPhraseBar(i, 0);
    }
    // The event's position has to be that of the note, not of the request, since noteSound records
    // it: 88000 + 300 becomes offset 100 in the following bar.
    s.eventOffset += t;
    if (s.eventOffset >= S) {
        s.eventOffset -= static_cast<float>(S);
        s.eventBar += 1.0f;
    }
    return t;
}

// Phrase bars are reported from 1 to leave 0 for an instrument that is not looping.
void Composer::reportPhraseBar(int instrument, int phraseBar) {
    if (barListener != nullptr) barListener->phraseBarPlayed(instrument, phraseBar);
}

float Composer::noteDuration(int instrument) {
    if (replaying()) return recording.currentDuration(instrument);
    // Kept in the state as well as returned, because noteSound records it later.
    return state[instrument].eventDuration =
               state[instrument].looping ? phrase->currentDuration(instrument) : ComposerBase::noteDuration(instrument);
}

float Composer::restDuration(int instrument) {
    // A phrase note of no length would never let the rest passes move on.
    if (state[instrument].looping && phrase->currentDuration(instrument) > 0.0f)
        return phrase->currentDuration(instrument);
    // Leaves eventDuration alone, unlike noteDuration, so measuring a rest does not alter the
    // event to be recorded.
    return ComposerBase::noteDuration(instrument);
}

float Composer::notePitch(int instrument) {
    const int i = instrument;
    InstrumentState& s = state[i];
    if (replaying()) return recording.currentPitch(i);
    float p;
    // With newPitch at 0.25, about three of four phrase notes keep their pitch. No draw is taken
    // here when the instrument is not looping.
    if (s.looping && unitDraw() > s.newPitch) {
        p = phrasePitch(i, phrase->currentPitch(i));
    } else {
        p = echoCheck(i) ? echoPitch(i) : ComposerBase::notePitch(i);
        // Stored as the draw that gives this pitch back; where none can (an echo from
        // outside the range band), as the pitch itself, as phrases always kept it.
        if (s.looping && unitDraw() < s.rewritePitch) {
            float draw;
            phrase->setCurrentPitch(i, drawForPitch(i, p, draw) ? draw : p);
        }
    }
    s.eventPitch = p;
    // Echoed and phrase pitches enter the history too, so a later echo can repeat them. Replayed
    // ones returned above and do not.
    pushHistory(i, p);
    return p;
}

// Comes last for a note, as it records the start, duration and pitch already in the state. The
// result can be the shared scratch buffer, which the next phrase note of any instrument
// overwrites, so it must be used before then.
float* Composer::noteSound(int instrument) {
    const int i = instrument;
    InstrumentState& s = state[i];
    if (replaying()) {
        float* stored = recording.takeSound(i);
        return stored != nullptr ? stored : scratchSound.data();
    }
    float* stored = s.looping ? phrase->takeSound(i) : nullptr;
    // A looping note without a stored sound gets a fresh one from the base rules.
    float* sound = stored != nullptr ? phraseNoteSound(i, stored) : ComposerBase::noteSound(i);
    recording.record(i, s.eventBar, s.eventOffset, s.eventPitch, s.eventDuration, sound);
    return sound;
}

// The phrase note's sound, each value renewed with probability newSound and the
// renewed value written back with probability rewriteSound.
float* Composer::phraseNoteSound(int instrument, float* stored) {
    const int i = instrument;
    // Changes are made on a copy, so the phrase keeps its own values unless the rewrite draw says
    // otherwise.
    std::copy(stored, stored + soundParameterCount, scratchSound.begin());
    for (int j = 0; j < soundParameterCount; ++j) {
        if (unitDraw() < state[i].newSound) scratchSound[j] = soundValue(i, j);
        // The draw is taken whether or not the value was renewed; if it was not, the same value is
        // written back.
        if (unitDraw() < state[i].rewriteSound) stored[j] = scratchSound[j];
    }
    return scratchSound.data();
}

// A ring: historyWrite is the slot to be overwritten next, which holds the oldest pitch once the
// ring has filled. echoPitch depends on that position.
void Composer::pushHistory(int instrument, float pitch) {
    InstrumentState& s = state[instrument];
    int& write = s.historyWrite;
    s.pitchHistory[write] = pitch;
    if (++write == kHistoryLength) {
        write = 0;
        s.historyFull = true;
    }
}

bool Composer::echoCheck(int instrument) {
    InstrumentState& s = state[instrument];
    // Until the ring has wrapped once, some slots hold no played pitch, so no echo may start.
    if (!s.historyFull) return false;
    // An echo under way continues without a draw.
    if (s.echoRemaining > 0) return true;
    if (!(unitDraw() < s.echoProbability)) return false;
    const float lag = static_cast<float>(draw()) * s.echoLagLimit * 0.00030517f;
    // Lags beyond the ring (limits above 1.0 from a host) repeat its oldest pitch.
    s.echoLag = lag >= 2.0f ? (lag < kHistoryLength - 1 ? static_cast<int>(lag) : kHistoryLength - 1) : 2;
    // The run lasts as many notes as it looks back: a lag of 5 repeats the last five pitches in
    // their order.
    s.echoRemaining = s.echoLag;
    return true;
}

float Composer::echoPitch(int instrument) {
    InstrumentState& s = state[instrument];
    s.echoRemaining -= 1;
    // Reads echoLag slots behind the write position. notePitch pushes each echoed pitch, so both
    // move on together. The lag is below the ring's length, so one addition is enough after
    // passing slot 0.
    int k = s.historyWrite - s.echoLag;
    if (k < 0) k += kHistoryLength;
    return s.pitchHistory[k];
}

void Composer::restart() {
    recording.rewind();
    phrase->rewindToCurrentBars();
    for (InstrumentState& s : state) {
        s.loopBar = 0;
        // Makes the next decision choose a bar instead of repeating bar 0.
        s.loopCounter = kCounterStart;
    }
    ComposerBase::restart();
}

int Composer::decideLoopBar(int instrument, bool decide) {
    const int i = instrument;
    InstrumentState& s = state[i];
    // Asking without deciding takes no draw and changes nothing.
    if (!decide) return s.loopBar;
    // Whether to loop is drawn anew each time, even while the bar itself is being repeated.
    s.looping = unitDraw() < s.repeatProb;
    // After a choice the counter goes from 0 to 3 over three decisions, and the fourth chooses
    // again.
    if (s.loopCounter < kRepeatedDecisions) {
        s.loopCounter += 1;
        return s.loopBar;
    }
    // Drawn even if the mask allows no bar, so the mask does not change how many draws are used.
    const float u = unitDraw();
    // Bar k may loop when bit 32 >> k of the mask is set.
    const int mask = static_cast<int>(std::floor(static_cast<float>(kMaskScale) * unitValue(s.barMask)));
    int allowed[kPhraseBars];
    int count = 0;
    for (int k = 0; k < kPhraseBars; ++k)
        if (mask & ((kMaskScale >> 1) >> k)) allowed[count++] = k;
    // A mask of 48 allows bars 0 and 1; u = 0.6 then gives index 1 and so bar 1. The min keeps the
    // index in the list should u reach 1, and an empty list gives bar 0.
    s.loopBar = count > 0 ? allowed[std::min(count - 1, static_cast<int>(static_cast<float>(count) * u))] : 0;
    s.loopCounter = 0;
    return s.loopBar;
}

// False only between a fresh choice and the following decision; the starting value counts as
// running.
bool Composer::loopCounterRunning(int instrument) { return state[instrument].loopCounter != 0; }

// Calls the base rules by name, so drafting neither records anything nor touches the event state.
// It keeps a draw in place of a pitch; the pitch is worked out when the note is played. A negative
// start means there is no note and ends the draft before further draws.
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
    // On failure the old phrase stays, and nextNoteStart tries again as long as it is incomplete.
    if (!updateTiming(time)) return;
    const double S = samplesInBar;
    spare->reset(static_cast<float>(S));
    // The phrase is composed from its own beginning, wherever the host stands; time is a copy, so
    // the caller's is untouched.
    time.samplePos = 0.0;
    time.ppqPos = 0.0;
    for (int i = 0; i < instrumentCount; ++i) {
        const LiveOnly live(state[i]);
        int last = -1, barNumber = 0;
        float previousStart = 0.0f, previousDuration = 0.0f;
        for (;;) {
            const Draft note = draftNote(i, barNumber, time, previousStart, previousDuration);
            if (note.start < 0.0f) break;
            // The start rule found nothing and answered one bar from the phrase start:
            // count it from where the phrase has got to, so the phrase moves on.
            const float t = firstNote[i] ? note.start + previousStart : note.start;
            previousDuration = note.duration;
            // With a bar of 88200, t = 198450 gives x = 2.25: bar 2, offset 22050.
            const double x = t / S;
            int bar = static_cast<int>(std::floor(x));
            const double offset = (x - bar) * S;
            previousStart = t;
            // Empty bars are left out: the note moves back to the bar after the last one.
            if (bar > last + 1) {
                // If the last note was in bar 0, that note moves to bar 1 and previousStart to
                // 110250. Whole bars are taken off, so the offset stays right.
                previousStart = static_cast<float>(t - (bar - last - 1) * S);
                bar = last + 1;
            }
            spare->append(i, static_cast<float>(bar), static_cast<float>(offset), note.draw, note.duration, note.sound);
            last = barNumber = bar;
            // The note that gets past the sixth bar is still stored before the loop ends.
            if (bar >= kPhraseBars) break;
        }
    }
    // Drafting used up these flags; live composing needs them set again.
    std::fill(firstNote.begin(), firstNote.end(), true);
    // Until this point the phrase in use was untouched. The old one becomes the spare and is
    // emptied.
    std::swap(phrase, spare);
    spare->reset(static_cast<float>(S));
}

void Composer::recomposePhraseBar(int instrument, int bar, vst::VstTimeInfo time) {
    if (!isInstrument(instrument) || bar < 0 || bar >= kPhraseBars) return;
    const int i = instrument;
    if (!phrase->isComplete()) composePhrase(time);
    // composePhrase can give up without a phrase, so completeness is tested again.
    if (!phrase->isComplete() || !updateTiming(time)) return;
    const double S = samplesInBar;
    const LiveOnly live(state[i]);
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
            // Takes the place as a fraction of the bar, whereas append in composePhrase takes
            // samples.
            phrase->recordInBar(i, bar, static_cast<float>(x), note.draw, note.duration, note.sound, first);
            first = false;
            continue;
        }
        // A first note beyond the bar still goes into it, at its place within its own bar.
        if (first) phrase->recordInBar(i, bar, static_cast<float>(x - k), note.draw, note.duration, note.sound, true);
        break;
    }
    // Reached even if no note could be drafted.
    phrase->markRecomposed(i, bar);
}

bool Composer::isRecordingEmpty() const { return recording.isEmpty(); }

// Reads the store in use now. composePhrase swaps the stores and empties the old one, so the
// result should be used before the next composition.
const uint8_t* Composer::phraseState() { return phrase->serialize(); }

void Composer::loadPhraseState(const uint8_t* buffer, size_t size) { phrase->load(buffer, size); }
