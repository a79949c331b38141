// One-cycle band-limited tables of the four synthesizer waves, one set per octave
// band, built once for the whole program and shared by every voice.
#pragma once

#include <cstdint>

class Wavetables {
public:
    static constexpr int kBands = 9;
    static constexpr int kWaves = 4;  // sine, saw, triangle, square
    static constexpr int32_t kLength = 2048;
    // The highest partial a band's tables may hold for a note at the top of the band.
    static constexpr double kPartialLimit = 18000.0;
    // A band plays notes up to this multiple of its base frequency.
    static constexpr double kBandSpan = 1.5;

    // Built on first use; thread-safe.
    static const Wavetables& shared();

    // Base frequency of band b at 44100 Hz: 86.1328125 Hz x 2^b.
    static double baseFrequency(int band);
    static int harmonicCount(int band);

    // kLength entries plus a copy of entry 0, so interpolation never wraps.
    const float* table(int band, int wave) const { return data[band][wave]; }
    // The same band's four tables interleaved: entry i (kWaves floats from
    // kWaves * i) holds every wave at i, so one read of 2 * kWaves floats gives
    // all four waves at i and at i + 1. kLength + 1 entries.
    const float* interleaved(int band) const { return mixed[band][0]; }

private:
    Wavetables();
    float data[kBands][kWaves][kLength + 1];
    // Entries on 16-byte boundaries, so that no read of one crosses a cache line.
    alignas(16) float mixed[kBands][kLength + 1][kWaves];
};
