// Cost of composing one note in Create mode (recorded as it goes), fresh and after
// hours of recording: the recording's length must not show in the cost per note.
#include <benchmark/benchmark.h>

#include <vector>

#include "composer/Composer.h"

namespace {

constexpr int kBlock = 512;

// One flat array holds the parameters, and the composer gets pointers into it: ranges start at 3
// (4 x 76), composer settings at 307 (4 x 20), scales at 387 (4 x 12) and rhythms at 435 (4 x 32),
// which ends at 563. The array and the pointer tables stand before composer because its
// constructor receives them, and params must not be resized afterwards.
struct Session {
    std::vector<float> params = std::vector<float>(563, 0.0f);
    float* rangeBlocks[4];
    float* scaleBlocks[4];
    float* rhythmBlocks[4];
    Composer composer;
    vst::VstTimeInfo time{};
    float pending[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    float lastDuration[4] = {};
    int bar = 0;
    double position = 0.0;

    static float** blocks(float** out, std::vector<float>& p, int base, int stride) {
        for (int i = 0; i < 4; ++i) out[i] = &p[base + stride * i];
        return out;
    }
    Session()
        : composer(4, 76, 2, 20, blocks(rangeBlocks, params, 3, 76), 12, -48, 96, blocks(scaleBlocks, params, 387, 12),
                   16, 16, blocks(rhythmBlocks, params, 435, 32)) {
        composer.setModeParameter(&params[0]);
        composer.setSeed(1);
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 38; ++j) rangeBlocks[i][2 * j + 1] = 1.0f;
            params[307 + 20 * i + 1] = 1.0f;
            for (int k = 0; k < 12; ++k) scaleBlocks[i][k] = 1.0f;
            rhythmBlocks[i][12] = 1.0f;
            rhythmBlocks[i][13] = 0.5f;
            for (int s = 0; s < 16; ++s) rhythmBlocks[i][16 + s] = 0.3f;
            // The bar mask goes in before the repeat probability: setting 0 above 0.01 makes a
            // loop decision at once, and that decision picks its bar through the mask. It also
            // takes draws, so the seed is set before this loop.
            composer.setComposerParameter(i, 7 - 2, 0.99f);
            composer.setComposerParameter(i, 0, 0.3f);
        }
        time.sampleRate = 44100.0;
        time.tempo = 120.0;
        time.timeSigNumerator = 4;
    }

    // One block as the player asks for it; answers the notes composed.
    int block() {
        int notes = 0;
        for (int i = 0; i < 4; ++i) {
            // pending counts from the block's start: a note at 700 ends the loop, becomes 188
            // after the subtraction and is followed up in the next block.
            while (pending[i] < kBlock) {
                if (pending[i] == -1.0f) pending[i] = 0.0f;
                pending[i] = composer.nextNoteStart(bar, time, position, pending[i], lastDuration[i], i);
                if (pending[i] < 0.0f) break;
                // Duration and pitch come before the sound, because noteSound records the event
                // from what they leave behind.
                lastDuration[i] = composer.noteDuration(i);
                composer.samplesPerBar();
                composer.notePitch(i);
                benchmark::DoNotOptimize(composer.noteSound(i));
                ++notes;
            }
            pending[i] -= kBlock;
        }
        position += kBlock;
        if (position > composer.samplesPerBar()) {
            position -= composer.samplesPerBar();
            ++bar;
        }
        return notes;
    }
};

void CreateNotes(benchmark::State& state) {
    Session session;
    // Multiplied in long before dividing: 60 minutes make 158760000 samples, or 310078 whole
    // blocks.
    const long warmBlocks = static_cast<long>(state.range(0)) * 60 * 44100 / kBlock;
    for (long k = 0; k < warmBlocks; ++k) session.block();
    long notes = 0;
    for (auto _ : state) notes += session.block();
    state.SetItemsProcessed(notes);
}

}  // namespace

// Argument: minutes recorded before measuring.
BENCHMARK(CreateNotes)->Arg(0)->Arg(60)->Arg(180)->Unit(benchmark::kMicrosecond);
