// Synthesises the demo samples that presets use by base name: short drums, a
// pluck, a bell and a noise sweep, 16-bit mono at 44100 Hz. Everything is made
// here from oscillators and seeded noise, so the files are the same on every build.
// Tonal sounds sit at 441 Hz, the pitch the plug-in plays a sample unchanged at.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "host/WavFile.h"

namespace {

constexpr int kRate = 44100;
constexpr float kTwoPi = 6.28318530718f;
constexpr float kRootHz = 441.0f;

using Sound = std::vector<float>;

// Deterministic white noise in [-1, 1).
class Noise {
public:
    float next() {
        state_ = state_ * 1664525u + 1013904223u;
        return float(int32_t(state_)) / 2147483648.0f;
    }

private:
    uint32_t state_ = 0x2545F491u;
};

// State-variable filter (trapezoidal), giving low-, band- and high-pass at once.
class Svf {
public:
    struct Out {
        float low, band, high;
    };
    Out process(float x, float hz, float q) {
        const float g = std::tan(3.14159265f * std::min(hz, 0.45f * kRate) / kRate);
        const float k = 1.0f / q;
        const float a1 = 1.0f / (1.0f + g * (g + k));
        const float v3 = x - ic2_;
        const float v1 = a1 * ic1_ + g * a1 * v3;
        const float v2 = ic2_ + g * v1;
        ic1_ = 2.0f * v1 - ic1_;
        ic2_ = 2.0f * v2 - ic2_;
        return {v2, v1, x - k * v1 - v2};
    }

private:
    float ic1_ = 0.0f, ic2_ = 0.0f;
};

Sound make(float seconds, const std::function<float(float t)>& sample) {
    Sound out(size_t(seconds * kRate));
    for (size_t n = 0; n < out.size(); ++n) out[n] = sample(float(n) / kRate);
    return out;
}

float decay(float t, float seconds) { return std::exp(-t / seconds); }

Sound kick() {
    float phase = 0.0f;
    return make(0.6f, [&](float t) {
        phase += kTwoPi * (45.0f + 110.0f * decay(t, 0.04f)) / kRate;
        const float click = t < 0.004f ? 0.4f * (1.0f - t / 0.004f) : 0.0f;
        return std::sin(phase) * decay(t, 0.18f) + click;
    });
}

Sound snare() {
    Noise noise;
    Svf filter;
    return make(0.4f, [&](float t) {
        const float tone = (std::sin(kTwoPi * 185.0f * t) + 0.5f * std::sin(kTwoPi * 330.0f * t)) * decay(t, 0.05f);
        const float rattle = filter.process(noise.next(), 4000.0f, 0.7f).band * decay(t, 0.12f);
        return 0.6f * tone + 1.4f * rattle;
    });
}

Sound hat() {
    Noise noise;
    Svf filter;
    return make(0.25f, [&](float t) { return filter.process(noise.next(), 8000.0f, 0.8f).high * decay(t, 0.035f); });
}

Sound clap() {
    Noise noise;
    Svf filter;
    return make(0.35f, [&](float t) {
        // Three quick slaps, then the room.
        const float burst = std::fmod(t, 0.011f) < 0.004f && t < 0.033f ? 1.0f : 0.0f;
        const float tail = t >= 0.022f ? decay(t - 0.022f, 0.08f) : 0.0f;
        return filter.process(noise.next(), 1200.0f, 1.5f).band * std::max(burst, tail);
    });
}

// Plucked string: a burst of noise circulating in a damped delay of one period.
Sound pluck() {
    Noise noise;
    const int period = int(std::lround(kRate / kRootHz));
    std::vector<float> line(static_cast<size_t>(period));
    float smoothed = 0.0f;
    for (float& x : line) x = smoothed = 0.5f * (smoothed + noise.next());  // a softer pick
    // The loop keeps whatever offset the burst has for the whole note; a reverb
    // would pile it up.
    float mean = 0.0f;
    for (float x : line) mean += x;
    mean /= float(line.size());
    for (float& x : line) x -= mean;
    size_t index = 0;
    float previous = 0.0f;
    return make(1.5f, [&](float) {
        const float out = line[index];
        line[index] = 0.996f * 0.5f * (out + previous);
        previous = out;
        index = (index + 1) % line.size();
        return out;
    });
}

// Inharmonic partials of a struck bell, the higher ones dying sooner.
Sound bell() {
    struct Partial {
        float ratio, level, seconds;
    };
    static const Partial partials[] = {
        {0.5f, 0.35f, 1.2f}, {1.0f, 1.0f, 0.9f}, {1.19f, 0.4f, 0.7f}, {2.0f, 0.5f, 0.5f},
        {2.76f, 0.35f, 0.35f}, {5.4f, 0.2f, 0.15f}, {8.93f, 0.1f, 0.08f},
    };
    return make(2.0f, [&](float t) {
        float sum = 0.0f;
        for (const Partial& p : partials)
            sum += p.level * std::sin(kTwoPi * kRootHz * p.ratio * t) * decay(t, p.seconds);
        return sum * std::min(1.0f, t / 0.002f);
    });
}

// Noise through a resonant band-pass rising from 200 Hz to 8 kHz, faded in and out.
Sound sweep() {
    Noise noise;
    Svf filter;
    const float seconds = 2.0f;
    return make(seconds, [&](float t) {
        const float hz = 200.0f * std::pow(40.0f, t / seconds);
        const float envelope = std::sin(3.14159265f * t / seconds);
        return filter.process(noise.next(), hz, 6.0f).band * envelope;
    });
}

// Peak at -1 dBFS so every sound has the same headroom.
void normalise(Sound& sound) {
    float peak = 0.0f;
    for (float x : sound) peak = std::max(peak, std::fabs(x));
    if (peak > 0.0f)
        for (float& x : sound) x *= 0.891f / peak;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-sounds FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    const struct {
        const char* name;
        Sound (*generate)();
    } sounds[] = {
        {"kick", kick}, {"snare", snare}, {"hat", hat}, {"clap", clap},
        {"pluck", pluck}, {"bell", bell}, {"sweep", sweep},
    };
    for (const auto& entry : sounds) {
        Sound sound = entry.generate();
        normalise(sound);
        const std::string path = folder + "/" + entry.name + ".wav";
        const float* channels[] = {sound.data()};
        host::WavFile file;
        std::string error;
        if (!file.create(path, 1, kRate, host::WavFile::Format::Pcm16, error) ||
            !file.write(channels, sound.size(), error) || !file.commit(error)) {
            std::fprintf(stderr, "make-sounds: %s: %s\n", path.c_str(), error.c_str());
            return 1;
        }
    }
    return 0;
}
