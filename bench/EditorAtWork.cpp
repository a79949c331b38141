// The editor's costs on the instrument's paths: what a parameter change or a phrase
// bar report costs the thread that makes it (the audio thread among them), and the
// user-interface thread's work to show changes, switch instruments and build the window.
#include <benchmark/benchmark.h>

#include <memory>

#include "editor/InstrumentEditor.h"
#include "plugin/ChannelRack.h"
#include "plugin/InstrumentEffect.h"

namespace {

vst::VstIntPtr hostCallback(vst::AEffect*, int32_t opcode, int32_t, vst::VstIntPtr, void*, float) {
    return opcode == vst::audioMasterVersion ? 2400 : 0;
}

struct Instrument {
    std::unique_ptr<InstrumentEffect> effect =
        std::make_unique<InstrumentEffect>(hostCallback, std::make_unique<ChannelRack>(4, 3, 2));
    InstrumentEditor& editor = *effect->getInstrumentEditor();
    int parameters = effect->getAeffect()->numParams;
};

// The editor's part of a parameter change, with the window open.
void BM_RecordParameterChange(benchmark::State& state) {
    Instrument in;
    in.editor.openOffscreen();
    int index = 0;
    for (auto _ : state) {
        in.editor.setParameter(index, 0.5f);
        index = index + 1 == in.parameters ? 0 : index + 1;
    }
    in.editor.close();
}
BENCHMARK(BM_RecordParameterChange);

void BM_RecordPhraseBar(benchmark::State& state) {
    Instrument in;
    in.editor.openOffscreen();
    for (auto _ : state) in.editor.setParameter(InstrumentEditor::kPhraseBarIndex, 0.0300003f);
    in.editor.close();
}
BENCHMARK(BM_RecordPhraseBar);

// One idle after every parameter changed (a program load): controls moved and redrawn.
void BM_IdleAfterEveryParameterChanged(benchmark::State& state) {
    Instrument in;
    in.editor.openOffscreen();
    in.editor.idle();
    float value = 0.0f;
    for (auto _ : state) {
        state.PauseTiming();
        value = value > 0.5f ? 0.25f : 0.75f;
        for (int i = 3; i < in.parameters; ++i) in.editor.setParameter(i, value);
        state.ResumeTiming();
        in.editor.idle();
    }
    in.editor.close();
}
BENCHMARK(BM_IdleAfterEveryParameterChanged)->Unit(benchmark::kMillisecond);

void BM_IdleNothingChanged(benchmark::State& state) {
    Instrument in;
    in.editor.openOffscreen();
    in.editor.idle();
    for (auto _ : state) in.editor.idle();
    in.editor.close();
}
BENCHMARK(BM_IdleNothingChanged)->Unit(benchmark::kMicrosecond);

// Rebinding every control to another instrument, and the idle that draws it.
void BM_SelectInstrument(benchmark::State& state) {
    Instrument in;
    in.editor.openOffscreen();
    int n = 0;
    for (auto _ : state) {
        n = (n + 1) % 4;
        in.editor.selectInstrument(n);
        in.editor.idle();
    }
    in.editor.close();
}
BENCHMARK(BM_SelectInstrument)->Unit(benchmark::kMillisecond);

void BM_OpenAndClose(benchmark::State& state) {
    Instrument in;
    for (auto _ : state) {
        in.editor.openOffscreen();
        in.editor.close();
    }
}
BENCHMARK(BM_OpenAndClose)->Unit(benchmark::kMillisecond);

}  // namespace
