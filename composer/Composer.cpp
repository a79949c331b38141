#include "composer/Composer.h"

#include "editor/InstrumentEditor.h"

Composer::Composer(int instrumentCount, int rangeBlockSize, int rangeStride, int composerBlockSize,
                   float** rangeBlocks, int scaleSize, int lowestNoteOffset, int pitchCount,
                   float** scaleBlocks, int durationCount, int barSlotCount, float** rhythmBlocks, int,
                   int)
    : ComposerBase(instrumentCount, rangeBlockSize, rangeStride, composerBlockSize, rangeBlocks,
                   scaleSize, lowestNoteOffset, pitchCount, scaleBlocks, durationCount, barSlotCount,
                   rhythmBlocks),
      eventBar(instrumentCount, 0.0f),
      eventOffset(instrumentCount, 0.0f),
      eventDuration(instrumentCount, 0.0f),
      eventPitch(instrumentCount, 0.0f),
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
void Composer::setEditor(InstrumentEditor* e) { editor = e; }

void Composer::setComposerParameter(int instrument, int setting, float value) {
    if (!isInstrument(instrument)) return;
    switch (setting + 2) {
    case 2: repeatProb[instrument] = value; break;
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
                              float previousDuration, int instrument, int flag) {
    if (!updateTiming(time) || !isInstrument(instrument)) return -1.0f;
    const int i = instrument;
    const float t = ComposerBase::nextNoteStart(bar, time, posInBar, previousStart, previousDuration, i, flag);
    const double S = samplesInBar;
    const bool crossing = t + posInBar >= S || t + posInBar == 0.0;
    eventBar[i] = static_cast<float>(bar);
    eventOffset[i] = static_cast<float>(posInBar);
    armed[i] = !crossing;
    if (crossing) notifyEditor(i, 0);
    eventOffset[i] += t;
    if (eventOffset[i] >= S) {
        eventOffset[i] -= static_cast<float>(S);
        eventBar[i] += 1.0f;
    }
    return t;
}

void Composer::notifyEditor(int instrument, int phraseBar) {
    if (editor != nullptr)
        editor->setParameter(InstrumentEditor::kPhraseBarIndex,
                             static_cast<float>(instrument) + static_cast<float>(phraseBar) * 0.0100001f);
}

float Composer::noteDuration(int instrument) {
    return eventDuration[instrument] = ComposerBase::noteDuration(instrument);
}

float Composer::notePitch(int instrument) {
    const float p = echoCheck(instrument) ? echoPitch(instrument) : ComposerBase::notePitch(instrument);
    eventPitch[instrument] = p;
    pushHistory(instrument, p);
    return p;
}

float* Composer::noteSound(int instrument) { return ComposerBase::noteSound(instrument); }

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

void Composer::restart() { ComposerBase::restart(); }

// Recording, Replay and the phrase arrive with the phrase memory; until then the
// composer only composes live.
void Composer::composePhrase(vst::VstTimeInfo) {}
void Composer::recomposePhraseBar(int, int, vst::VstTimeInfo) {}
int Composer::decideLoopBar(int, bool) { return 0; }
bool Composer::loopCounterRunning(int) { return false; }
bool Composer::isRecordingEmpty() const { return true; }
const uint8_t* Composer::phraseState() { return nullptr; }
void Composer::loadPhraseState(const uint8_t*, size_t) {}
