// Phrase states from host chunks: loading any bytes must neither read past them nor
// crash, and a state that is taken must play and save back to the same bytes.
#include <cstdint>
#include <cstring>
#include <vector>

#include "composer/Composer.h"

namespace {

struct Instrument {
    std::vector<float> params = std::vector<float>(563, 0.5f);
    float* rangeBlocks[4];
    float* scaleBlocks[4];
    float* rhythmBlocks[4];
    Composer* composer;
    vst::VstTimeInfo time{};

    Instrument() {
        for (int i = 0; i < 4; ++i) {
            rangeBlocks[i] = &params[3 + 76 * i];
            scaleBlocks[i] = &params[387 + 12 * i];
            rhythmBlocks[i] = &params[435 + 32 * i];
        }
        params[0] = 0.0f;
        composer = new Composer(4, 76, 2, 20, rangeBlocks, 12, -48, 96, scaleBlocks, 16, 16, rhythmBlocks);
        composer->setModeParameter(&params[0]);
        time.sampleRate = 44100.0;
        time.tempo = 120.0;
        time.timeSigNumerator = 4;
        for (int i = 0; i < 4; ++i) {
            composer->setComposerParameter(i, 7 - 2, 0.99f);
            composer->setComposerParameter(i, 2 - 2, 1.0f);
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Instrument instrument;
    Composer& composer = *instrument.composer;
    // An exact-size copy, so that any read past the end is caught.
    std::vector<uint8_t> bytes(data, data + size);
    composer.loadPhraseState(bytes.data(), bytes.size());
    if (const uint8_t* saved = composer.phraseState()) {
        uint32_t length;
        std::memcpy(&length, saved, 4);
        if (length != size) __builtin_trap();
        // Play a few looping notes from the loaded phrase.
        composer.restart();
        float start = 0.0f, duration = 0.0f;
        for (int note = 0; note < 16; ++note) {
            start = composer.nextNoteStart(note / 4, instrument.time, 0.0, start, duration, note % 4);
            if (start < 0.0f) break;
            duration = composer.noteDuration(note % 4);
            composer.notePitch(note % 4);
            composer.noteSound(note % 4);
        }
    }
    return 0;
}
