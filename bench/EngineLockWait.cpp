// How long the audio thread can wait for the engine lock while another thread
// loads a program chunk with samples and a phrase: every iteration is one block
// of 512 frames through the plug-in's binary interface, timed on the wall clock,
// while a loader thread applies the chunk over and over (decoding its samples
// outside the lock, applying values, samples and phrase under it). The counter
// wait_median_us is how much longer than the median block the longest block
// during a load took, the median over all loads; BM_BlocksQuiet gives the same
// block figures without the loader.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "PluginRig.h"

namespace {

constexpr int kFrames = 512;

// The percussion program with eight bars played, so that the program taken
// afterwards carries its phrase.
struct Rig {
    Rig() : rig("percussion", 110.0, kFrames) {
        rig.play(8, kFrames);
        void* data = nullptr;
        const vst::VstIntPtr size = rig.instance().dispatch(vst::effGetChunk, 1, 0, &data);
        const auto* bytes = static_cast<const uint8_t*>(data);
        chunk.assign(bytes, bytes + size);
    }
    void block() { rig.block(kFrames); }

    bench::PluginRig rig;
    host::PluginInstance* plugin = &rig.instance();
    std::vector<uint8_t> chunk;
};

using Clock = std::chrono::steady_clock;

struct Span {
    Clock::time_point start, end;
    double micros() const { return std::chrono::duration<double, std::micro>(end - start).count(); }
};

double median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

void timeBlocks(benchmark::State& state, bool loading) {
    Rig rig;
    std::atomic<bool> stop{false};
    std::vector<Span> loads, blocks;
    loads.reserve(1 << 16);
    blocks.reserve(1 << 20);
    std::thread loader;
    if (loading)
        loader = std::thread([&] {
            std::vector<uint8_t> copy = rig.chunk;
            while (!stop.load() && loads.size() < loads.capacity()) {
                const Clock::time_point start = Clock::now();
                rig.plugin->dispatch(vst::effSetChunk, 1, vst::VstIntPtr(copy.size()), copy.data());
                loads.push_back({start, Clock::now()});
            }
        });
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        rig.block();
        blocks.push_back({start, Clock::now()});
    }
    stop = true;
    if (loader.joinable()) loader.join();

    std::vector<double> micros;
    for (const Span& b : blocks) micros.push_back(b.micros());
    const double typical = median(micros);
    // Per load, how much longer than typical the longest block overlapping it took.
    // Other programs preempting the audio thread make single blocks long at random;
    // the wait for the lock lengthens a block during every load, so the median over
    // loads measures it and the noise mostly not.
    std::vector<double> excess;
    size_t first = 0;
    for (const Span& load : loads) {
        while (first < blocks.size() && blocks[first].end < load.start) ++first;
        double longest = 0.0;
        for (size_t k = first; k < blocks.size() && blocks[k].start <= load.end; ++k)
            longest = std::max(longest, blocks[k].micros());
        excess.push_back(std::max(0.0, longest - typical));
    }
    std::sort(micros.begin(), micros.end());
    state.counters["block_median_us"] = typical;
    state.counters["block_p99_us"] = micros[micros.size() * 99 / 100];
    state.counters["loads"] = double(loads.size());
    state.counters["wait_median_us"] = median(excess);
}

// The whole load on one thread: reading the chunk, decoding its samples and applying it.
void BM_ProgramChunkLoad(benchmark::State& state) {
    Rig rig;
    for (auto _ : state) rig.plugin->dispatch(vst::effSetChunk, 1, vst::VstIntPtr(rig.chunk.size()), rig.chunk.data());
}

void BM_BlocksWhileLoadingProgram(benchmark::State& state) { timeBlocks(state, true); }
void BM_BlocksQuiet(benchmark::State& state) { timeBlocks(state, false); }

}  // namespace

BENCHMARK(BM_ProgramChunkLoad)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlocksQuiet)->UseRealTime()->Iterations(8000);
BENCHMARK(BM_BlocksWhileLoadingProgram)->UseRealTime()->Iterations(8000);
