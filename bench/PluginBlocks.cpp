// The whole plug-in through its binary interface at several block sizes: the
// ensemble program (four instruments) with the transport running. Every iteration
// renders the same 8192 frames' worth of blocks, so the sizes compare directly;
// the counter "rtf" is seconds of audio per second of CPU at 44100 Hz.
#include <benchmark/benchmark.h>

#include "PluginRig.h"

namespace {

constexpr int32_t kFramesPerIteration = 8192;

void BM_EnsembleBlocks(benchmark::State& state) {
    const auto frames = static_cast<int32_t>(state.range(0));
    bench::PluginRig rig("ensemble", 92.0, frames);
    // Two bars first, so that every instrument has notes sounding.
    rig.play(2, frames);
    for (auto _ : state) {
        for (int32_t done = 0; done < kFramesPerIteration; done += frames) rig.block(frames);
        benchmark::DoNotOptimize(rig.output()[0][0]);
    }
    state.counters["rtf"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kFramesPerIteration / 44100.0, benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_EnsembleBlocks)->Arg(32)->Arg(64)->Arg(512)->Arg(4096);
