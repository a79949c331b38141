// Real-time factors of the sound engine at 44100 Hz: seconds of audio rendered per
// second of CPU, reported as the counter "rtf".
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "sound/FilterSweep.h"
#include "sound/InstrumentChannel.h"
#include "sound/Reverb.h"
#include "sound/StereoChorus.h"
#include "sound/SynthVoice.h"
#include "sound/VoiceFilter.h"

namespace {

constexpr int kFrames = 512;
constexpr int X = InstrumentChannel::kParameterCount;

// The counter divides the audio rendered by the time used: one iteration stands for 512 / 44100 s,
// about 11.6 ms. A benchmark that reports through it must therefore render exactly kFrames per
// iteration.
void reportRealTime(benchmark::State& state) {
    state.counters["rtf"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kFrames / 44100.0, benchmark::Counter::kIsRate);
}

// A fixed-seed generator for pitches, pans and noise.
struct Lcg {
    uint32_t state = 2024;
    float next() {
        // Unsigned overflow wraps modulo 2^32, which the generator relies on. The low eight bits,
        // the least random ones, are dropped; the remaining 24 fit a float exactly, so the result
        // is at least 0 and below 1.
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / 16777216.0f;
    }
};

// All four waves, a swept resonant filter, a long hold.
std::vector<float> busySound(Lcg& random) {
    // Entries not set below stay at 0.
    std::vector<float> p(X, 0.0f);
    p[0] = p[1] = p[2] = p[3] = 0.5f;
    p[4] = 0.01f;
    p[5] = 0.1f;
    p[6] = 0.7f;
    p[7] = 0.3f;
    p[8] = 0.3f;
    p[9] = 0.9f;
    p[10] = 1.0f;
    p[11] = 1.0f;
    p[12] = 0.3f;
    p[13] = 0.3f;
    p[14] = 0.2f;
    // Takes one draw per sound, so a note uses two in a fixed order: this one, then its pitch.
    p[15] = random.next();
    return p;
}

// Chorus settings occupy channel parameters 23 to 30 and reverb settings 32 to 37. The values
// equal those in BM_Chorus and BM_Reverb, so the effects' share of a channel can be compared with
// their cost alone.
void setEffects(InstrumentChannel& channel) {
    const float chorus[8] = {0.5f, 0.5f, 0.3f, 0.3f, 0.4f, 0.35f, 0.3f, 0.5f};
    const float reverb[6] = {0.7f, 0.3f, 0.6f, 0.4f, 1.0f, 0.3f};
    for (int i = 0; i < 8; ++i) channel.setParameter(23 + i, chorus[i]);
    for (int i = 0; i < 6; ++i) channel.setParameter(32 + i, reverb[i]);
}

// Keeps all 24 voices busy: every piece brings a new note, which takes the voice freed
// by the last steal and releases the oldest.
struct BusyChannel {
    std::unique_ptr<InstrumentChannel> channel = std::make_unique<InstrumentChannel>();
    Lcg random;
    BusyChannel() {
        setEffects(*channel);
        // The 24 notes start one frame apart, at offsets 0 to 23 of the first piece.
        for (int i = 0; i < 24; ++i) note(i);
    }
    void note(int offset) {
        const std::vector<float> sound = busySound(random);
        // Pitches spread from 0.25 up to 0.875. The hold is 20 seconds, while 24 new notes arrive
        // within 24 x 512 frames, about 0.28 s, so notes are replaced long before their hold runs
        // out.
        channel->noteOn(offset, sound.data(), (24 + random.next() * 60) / 96, 44100 * 20);
    }
    void render(float** outputs) {
        note(0);
        channel->process(nullptr, outputs, kFrames);
    }
};

void BM_Voice(benchmark::State& state) {
    Lcg random;
    const std::vector<float> p = busySound(random);
    SynthVoice voice;
    VoiceFilter filter;
    FilterSweep sweep;
    voice.setFrequency(441.0f);
    voice.setLevels(p[0], p[1], p[2], p[3]);
    voice.setupEnvelope(10, 100, 0.7f, 1e9f, 300);
    voice.start();
    filter.setParameter(1, p[12]);
    filter.setParameter(2, p[13]);
    filter.setParameter(3, p[14]);
    sweep.setup(0.3f, 0.9f, 100.0f, 1.0f);
    // Stretches of 256 frames, as the channel renders them.
    std::vector<float> in(kFrames), cutoffs(kFrames), out(kFrames);
    for (auto _ : state) {
        // Two stretches make up the 512 frames. The voice and the sweep must both have filled a
        // stretch before the filter reads it, as it takes one cutoff per sample. The voice is
        // started once, so the whole run measures a single held note.
        for (int at = 0; at < kFrames; at += 256) {
            voice.render(in.data() + at, 256);
            sweep.render(cutoffs.data() + at, 256);
            filter.process(in.data() + at, cutoffs.data() + at, out.data() + at, 256);
        }
        benchmark::DoNotOptimize(out.data());
    }
    reportRealTime(state);
}
BENCHMARK(BM_Voice);

void BM_Channel24Voices(benchmark::State& state) {
    BusyChannel busy;
    std::vector<float> left(kFrames), right(kFrames);
    float* outputs[2] = {left.data(), right.data()};
    double voices = 0;
    for (auto _ : state) {
        std::fill(left.begin(), left.end(), 0.0f);
        std::fill(right.begin(), right.end(), 0.0f);
        busy.render(outputs);
        // Summed per iteration and averaged below, so that a run whose channel was not kept full
        // shows in the "voices" counter.
        voices += busy.channel->activeVoiceCount();
        benchmark::DoNotOptimize(left.data());
    }
    reportRealTime(state);
    state.counters["voices"] = voices / state.iterations();
}
BENCHMARK(BM_Channel24Voices);

void BM_Chorus(benchmark::State& state) {
    auto channel = std::make_unique<InstrumentChannel>();
    StereoChorus chorus;
    const float settings[8] = {0.5f, 0.5f, 0.3f, 0.3f, 0.4f, 0.35f, 0.3f, 0.5f};
    for (int i = 0; i < 8; ++i) chorus.setParameter(i, settings[i]);
    Lcg random;
    std::vector<float> noiseL(kFrames), noiseR(kFrames), left(kFrames), right(kFrames);
    // The noise is made before the loop, so its cost is not measured. The right side is the left
    // one inverted, which makes the two inputs differ at nearly every frame.
    for (int n = 0; n < kFrames; ++n) {
        noiseL[n] = random.next() - 0.5f;
        noiseR[n] = -noiseL[n];
    }
    for (auto _ : state) {
        chorus.addTo(noiseL.data(), noiseR.data(), left.data(), right.data(), kFrames);
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
    }
    reportRealTime(state);
}
BENCHMARK(BM_Chorus);

void BM_Reverb(benchmark::State& state) {
    auto reverb = std::make_unique<Reverb>();
    const float settings[6] = {0.7f, 0.3f, 0.6f, 0.4f, 1.0f, 0.3f};
    for (int i = 0; i < 6; ++i) reverb->setParameter(i, settings[i]);
    Lcg random;
    std::vector<float> left(kFrames), right(kFrames);
    for (auto _ : state) {
        // The reverb works in place and overwrites its input, so fresh noise is needed for each
        // iteration; making it is part of the measured time.
        for (int n = 0; n < kFrames; ++n) left[n] = right[n] = random.next() - 0.5f;
        reverb->process(left.data(), right.data(), left.data(), right.data(), kFrames, 1);
        benchmark::DoNotOptimize(left.data());
    }
    reportRealTime(state);
}
BENCHMARK(BM_Reverb);

// Four channels straight, as the rack runs them: eight outputs cleared, then each
// channel renders its pair. Busy channels filter their voices in lanes of the
// benchmark's argument (1: one by one).
void renderFour(benchmark::State& state, bool busy) {
    // These two vectors own the channels, while channels holds bare pointers. The pointers stay
    // valid as the vectors grow, because only the unique_ptrs move.
    std::vector<std::unique_ptr<BusyChannel>> busyChannels;
    std::vector<std::unique_ptr<InstrumentChannel>> idleChannels;
    std::vector<InstrumentChannel*> channels;
    for (int c = 0; c < 4; ++c) {
        if (busy) {
            busyChannels.push_back(std::make_unique<BusyChannel>());
            channels.push_back(busyChannels.back()->channel.get());
            // The argument is read for busy channels only; the idle benchmark is registered
            // without one.
            channels.back()->setLaneWidth(static_cast<int>(state.range(0)));
        } else {
            idleChannels.push_back(std::make_unique<InstrumentChannel>());
            // Idle channels get the same effects but no note, so their figure is the cost of a
            // channel with nothing to play.
            setEffects(*idleChannels.back());
            channels.push_back(idleChannels.back().get());
        }
    }
    std::vector<std::vector<float>> buffers(8, std::vector<float>(kFrames));
    float* outputs[8];
    for (int i = 0; i < 8; ++i) outputs[i] = buffers[i].data();
    for (auto _ : state) {
        for (auto& buffer : buffers) std::fill(buffer.begin(), buffer.end(), 0.0f);
        for (int c = 0; c < 4; ++c) {
            if (busy) busyChannels[c]->note(0);
            // Channel c renders into outputs 2c and 2c + 1, so channel 3 takes 6 and 7.
            channels[c]->process(nullptr, outputs + 2 * c, kFrames);
        }
        benchmark::DoNotOptimize(outputs[0]);
    }
    // Frames count once, not once per channel: the factor is that of all four together.
    reportRealTime(state);
}

void BM_FourChannelsBusy(benchmark::State& state) { renderFour(state, true); }
BENCHMARK(BM_FourChannelsBusy)->Arg(1)->Arg(4)->Arg(8)->Arg(16);

void BM_FourChannelsIdle(benchmark::State& state) { renderFour(state, false); }
BENCHMARK(BM_FourChannelsIdle);

}  // namespace
