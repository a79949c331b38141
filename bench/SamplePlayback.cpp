// Sample playback of a whole channel: 24 voices each playing a two-second
// sample at its own pitch. "realtime" is seconds of audio per second of CPU.
#include <benchmark/benchmark.h>

#include <cmath>

#include "sound/SampleSet.h"
#include "sound/WaveReader.h"

namespace {

void channelOfSamples(benchmark::State& state) {
    constexpr int kVoices = 24;
    constexpr int kBlock = 512;
    std::vector<float> wave(88201);
    for (size_t i = 0; i < wave.size(); ++i)
        wave[i] = 0.4f * std::sin(0.01f * static_cast<float>(i));
    const auto data = SampleData::fromFrames({wave, wave});

    SampleSet sets[kVoices];
    auto restart = [&](int v) {
        sets[v].choose(0.0f);
        sets[v].start();
        sets[v].setPitch(220.0f + 20.0f * static_cast<float>(v));
    };
    for (int v = 0; v < kVoices; ++v) {
        sets[v].setData(0, data.get());
        sets[v].setEnabled(0, true);
        restart(v);
    }
    for (auto _ : state) {
        float sum = 0.0f;
        for (int n = 0; n < kBlock; ++n)
            for (SampleSet& set : sets) sum += set.nextValue();
        benchmark::DoNotOptimize(sum);
        for (int v = 0; v < kVoices; ++v)
            if (!sets[v].isPlaying()) restart(v);
    }
    state.counters["realtime"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kBlock / 44100.0, benchmark::Counter::kIsRate);
}
BENCHMARK(channelOfSamples);

}  // namespace
