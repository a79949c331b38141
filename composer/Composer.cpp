#include "composer/Composer.h"

Composer::Composer(int instrumentCount, int rangeBlockSize, int rangeStride, int composerBlockSize,
                   float** rangeBlocks, int scaleSize, int /*lowestNoteOffset*/, int /*pitchCount*/,
                   float** scaleBlocks, int durationCount, int barSlotCount, float** rhythmBlocks,
                   int, int)
    : NoteSource(instrumentCount),
      rangeBlockSize(rangeBlockSize),
      rangeStride(rangeStride),
      composerBlockSize(composerBlockSize),
      rangeBlocks(rangeBlocks, rangeBlocks + instrumentCount),
      scaleSize(scaleSize),
      scaleBlocks(scaleBlocks, scaleBlocks + instrumentCount),
      durationCount(durationCount),
      barSlotCount(barSlotCount),
      rhythmBlocks(rhythmBlocks, rhythmBlocks + instrumentCount),
      scaleDirty(instrumentCount, 0),
      rhythmDirty(instrumentCount, 0),
      repeatProb(instrumentCount), spareSlot9(instrumentCount), newPitch(instrumentCount),
      rewritePitch(instrumentCount), barMask1(instrumentCount), barMask2(instrumentCount),
      newSound(instrumentCount), rewriteSound(instrumentCount), echoProbability(instrumentCount),
      echoLagLimit(instrumentCount), echoCountLimit(instrumentCount) {}

Composer::~Composer() = default;

// Placement, pitch and sound rules come with the composer proper; until then no note is composed.
float Composer::nextNoteStart(int, vst::VstTimeInfo, double, float, float, int, int) { return -1.0f; }
float* Composer::noteSound(int) { return nullptr; }
float Composer::noteDuration(int) { return 0.0f; }
float Composer::notePitch(int) { return 0.0f; }
double Composer::samplesPerBar() { return 88200.0; }
void Composer::restart() {}
bool Composer::wasInterrupted() { return false; }
void Composer::reseed() {}
void Composer::composePhrase(vst::VstTimeInfo) {}
void Composer::recomposePhraseBar(int, int, vst::VstTimeInfo) {}
int Composer::decideLoopBar(int, bool) { return 0; }
bool Composer::loopCounterRunning(int) { return true; }

void Composer::setSpareParameter(float* param) { spareParam = param; }
void Composer::setModeParameter(float* param) { modeParam = param; }
void Composer::setEditor(InstrumentEditor* e) { editor = e; }

void Composer::setTranspose(int key) {
    while (key > 6) key -= 12;
    while (key < -5) key += 12;
    transpose_ = key;
}

void Composer::scaleChanged(int instrument) {
    if (instrument >= 0 && instrument < instrumentCount) scaleDirty[instrument] = 1;
}

void Composer::rhythmBlockChanged(int instrument) {
    if (instrument < 0 || instrument >= instrumentCount) return;
    float* block = rhythmBlocks[instrument];
    for (int d = 0; d < durationCount; ++d)
        if (d != 12 && d != 13) block[d] = 0.0f;
    for (int b = 1; b < barSlotCount; ++b) block[durationCount + b] = block[durationCount];
    rhythmDirty[instrument] = 1;
}

void Composer::setComposerParameter(int instrument, int setting, float value) {
    if (instrument < 0 || instrument >= instrumentCount) return;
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

bool Composer::isRecordingEmpty() const { return true; }
const uint8_t* Composer::phraseState() { return nullptr; }
void Composer::loadPhraseState(const uint8_t*, size_t) {}
void Composer::setSeed(uint32_t) {}
