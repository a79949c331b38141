// A Composer wired to a parameter array laid out as the instrument lays it out,
// a 4/4 time record at 120 bpm and 48 kHz (96000 samples per bar, slots of 6000),
// and a player-like loop that collects the notes it composes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "composer/Composer.h"
#include "composer/PhraseBarListener.h"

namespace rig {

constexpr int kInstruments = 4;
constexpr int kX = 38;
constexpr double kBar = 96000.0;
constexpr double kSlot = 6000.0;

// Compared member by member with exact float equality, sound values included, so two streams count
// as equal only when every value is.
struct Note {
    int bar;          // player's bar counter at the block of the note
    double start;     // samples from the start of the piece
    float duration;
    float pitch;
    std::vector<float> sound;
    bool operator==(const Note&) const = default;
};

class RecordingBarListener : public PhraseBarListener {
public:
    void phraseBarPlayed(int instrument, int phraseBar) override { calls.push_back({instrument, phraseBar}); }
    struct Call {
        int instrument;
        int phraseBar;
    };
    std::vector<Call> calls;
};

struct ComposerRig {
    // The blocks follow each other without gaps: 3 + 4 * 76 = 307 starts the composer blocks, 307
    // + 4 * 20 = 387 the scales, 387 + 4 * 12 = 435 the rhythms, and 435 + 4 * 32 = 563 is the
    // size. The block pointers point into this vector, so it must not be resized.
    std::vector<float> params = std::vector<float>(563, 0.0f);
    float* rangeBlocks[kInstruments];
    float* scaleBlocks[kInstruments];
    float* rhythmBlocks[kInstruments];
    std::unique_ptr<Composer> composer;
    vst::VstTimeInfo time{};

    explicit ComposerRig(uint32_t seed = 12345, bool seeded = true) {
        for (int i = 0; i < kInstruments; ++i) {
            rangeBlocks[i] = &params[3 + 76 * i];
            scaleBlocks[i] = &params[387 + 12 * i];
            rhythmBlocks[i] = &params[435 + 32 * i];
            for (int j = 0; j < kX; ++j) sound(i, j, 0.0f, 1.0f);
            range(i, 0.0f, 1.0f);
            for (int k = 0; k < 12; ++k) scaleBlocks[i][k] = 1.0f;
            rhythmBlocks[i][12] = 1.0f;  // sixteenths
            for (int s = 0; s < 16; ++s) barWeight(i, s, 0.2f);
        }
        // Built only after the block pointers are set, since it takes them as arguments. The
        // counts must agree with the layout above, such as 2 * kX floats per range block and 12
        // weights per scale.
        composer = std::make_unique<Composer>(kInstruments, 2 * kX, 2, 20, rangeBlocks, 12, -48, 96,
                                              scaleBlocks, 16, 16, rhythmBlocks);
        composer->setModeParameter(&params[0]);
        composer->setSpareParameter(&params[2]);
        // Without a fixed seed two rigs compose different notes, which the Stream test relies on.
        if (seeded) composer->setSeed(seed);
        time.sampleRate = 48000.0;
        time.tempo = 120.0;
        time.timeSigNumerator = 4;
        time.timeSigDenominator = 4;
    }

    float* composerBlock(int i) { return &params[307 + 20 * i]; }
    void range(int i, float lo, float hi) {
        composerBlock(i)[0] = lo;
        composerBlock(i)[1] = hi;
    }
    void sound(int i, int j, float lo, float hi) {
        rangeBlocks[i][2 * j] = lo;
        rangeBlocks[i][2 * j + 1] = hi;
    }
    // The first 16 floats of a rhythm block weigh the durations, the next 16 the slots of the bar.
    void barWeight(int i, int slot, float w) { rhythmBlocks[i][16 + slot] = w; }
    void barWeights(int i, float w) {
        for (int s = 0; s < 16; ++s) barWeight(i, s, w);
    }
    // Does not call rhythmBlockChanged, because that rewrites the block itself and would clear a
    // choice such as index 0.
    void onlyDuration(int i, int d) {
        for (int k = 0; k < 16; ++k) rhythmBlocks[i][k] = k == d ? 1.0f : 0.0f;
    }
    void onlyPitchClass(int i, int pitchClass) {
        for (int k = 0; k < 12; ++k) scaleBlocks[i][k] = k == pitchClass ? 1.0f : 0.0f;
        composer->scaleChanged(i);
    }

    float start(double posInBar, float previousStart = 0.0f, float previousDuration = 0.0f, int i = 0,
                int bar = 0) {
        return composer->nextNoteStart(bar, time, posInBar, previousStart, previousDuration, i);
    }
    // Places the first note at the block start so that the continuation rule runs next.
    void placeFirstNote(int i = 0) {
        // Slot 0 weighs 1 just for this call, which makes a start there certain, and then gets its
        // old weight back, so a test's own weights survive.
        const float keep = rhythmBlocks[i][16];
        barWeight(i, 0, 1.0f);
        start(0.0, 0.0f, 0.0f, i);
        barWeight(i, 0, keep);
    }
    void setMode(bool replay) { params[0] = replay ? 1.0f : 0.0f; }

    // Asks for notes as the player does, block by block, for `bars` bars from the
    // player's bar `firstBar`; the pending start carries over between calls.
    struct Track {
        // -1 marks a fresh track; later this is the latest start, in samples from the current
        // block.
        float pending = -1.0f;
        float lastDuration = 0.0f;
        int bar = 0;
        double position = 0.0;
        double pieceStart = 0.0;
    };
    std::vector<Note> play(Track& track, int i, double bars, int block = 512) {
        std::vector<Note> notes;
        const float B = static_cast<float>(block);
        const double end = track.pieceStart + bars * kBar;
        while (track.pieceStart < end) {
            // A note is taken down as soon as it is answered, even if it starts blocks ahead. With
            // blocks of 512, an answer of 6000 in the first block is counted down by 11 * 512 =
            // 5632 to 368, and only then is the next note asked for, with 368 as the previous
            // start.
            while (track.pending < B) {
                if (track.pending == -1.0f) track.pending = 0.0f;
                track.pending = composer->nextNoteStart(track.bar, time, track.position, track.pending,
                                                        track.lastDuration, i);
                if (track.pending < 0.0f) break;
                Note n;
                n.bar = track.bar;
                n.start = track.pieceStart + track.pending;
                // Keep the order of these calls: the answers come from a stream of random draws
                // and depend on what was asked before.
                n.duration = composer->noteDuration(i);
                composer->samplesPerBar();
                n.pitch = composer->notePitch(i);
                const float* v = composer->noteSound(i);
                n.sound.assign(v, v + kX);
                notes.push_back(n);
                track.lastDuration = n.duration;
            }
            track.pending -= B;
            track.pieceStart += block;
            track.position += block;
            // A position of exactly one bar does not wrap yet. With blocks of 512, 188 blocks
            // reach 96256, which becomes 256 in bar 1, and 187 more give 96000, which stays in bar
            // 1 for one more block.
            if (track.position > kBar) {
                track.position -= kBar;
                ++track.bar;
            }
        }
        return notes;
    }
    std::vector<Note> play(int i, double bars, int block = 512) {
        Track track;
        return play(track, i, bars, block);
    }
};

// Index 27 is expected as 27.1 / 96, and the extra 0.1 keeps rounding from dropping it to 26.
inline int pitchIndex(float p) { return static_cast<int>(96.0f * p); }

}  // namespace rig
