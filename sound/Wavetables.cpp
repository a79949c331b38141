/*
 * Sums sine partials into one-cycle tables and serves them read-only from a single object, built
 * on the first call of shared(). For each band the constructor takes the partial count from
 * harmonicCount, sums the four waves, scales each to a peak of 1, appends the wrap entry and
 * finally copies everything into the interleaved layout. The order matters, because each step
 * reads what the one before it wrote.
 */
#include "sound/Wavetables.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

const Wavetables& Wavetables::shared() {
    static const Wavetables tables;
    return tables;
}

double Wavetables::baseFrequency(int band) { return 44100.0 / 512.0 * (1 << band); }

// Harmonics are kept below the limit for the highest note of the band (kBandSpan times
// its base), so no note plays a partial above 18 kHz at 44100 Hz.
int Wavetables::harmonicCount(int band) {
    // The cast rounds down: band 0 gets 18000 / (1.5 * 86.13) = 139.3, so 139 partials, band 7
    // gets 1, and band 8 gets 0.54, so none, which leaves its tables silent.
    return static_cast<int>(kPartialLimit / (kBandSpan * baseFrequency(band)));
}

namespace {

void normalise(float* table) {
    float peak = 0.0f;
    for (int i = 0; i < Wavetables::kLength; ++i) peak = std::max(peak, std::fabs(table[i]));
    if (peak > 0.0f)
        for (int i = 0; i < Wavetables::kLength; ++i) table[i] /= peak;
}

}  // namespace

Wavetables::Wavetables() {
    for (int b = 0; b < kBands; ++b) {
        float(&sine)[kLength + 1] = data[b][0];
        float(&saw)[kLength + 1] = data[b][1];
        float(&triangle)[kLength + 1] = data[b][2];
        float(&square)[kLength + 1] = data[b][3];
        const int harmonics = harmonicCount(b);
        const double w = 2.0 * std::numbers::pi / kLength;
        for (int i = 0; i < kLength; ++i) {
            if (harmonics < 1) {
                sine[i] = saw[i] = triangle[i] = square[i] = 0.0f;
                continue;
            }
            const double first = std::sin(i * w);
            double sa = first, tr = first, sq = first;
            double sign = 1.0;
            for (int k = 2; k <= harmonics; ++k) {
                const double s = std::sin(i * k * w);
                sa += s / k;
                if (k % 2 == 1) {
                    // The sign flips at each odd partial, so the triangle sums sin(x) - sin(3x)/9
                    // + sin(5x)/25 and so on.
                    sign = -sign;
                    sq += s / k;
                    tr += sign * s / (static_cast<double>(k) * k);
                }
            }
            sine[i] = static_cast<float>(first);
            saw[i] = static_cast<float>(sa);
            triangle[i] = static_cast<float>(tr);
            square[i] = static_cast<float>(sq);
        }
        if (harmonics >= 1)
            for (int wave = 0; wave < kWaves; ++wave) normalise(data[b][wave]);
        // normalise leaves this extra entry alone, so it is copied from the scaled entry 0, before
        // the loop below reads up to and including kLength.
        for (int wave = 0; wave < kWaves; ++wave) data[b][wave][kLength] = data[b][wave][0];
        for (int i = 0; i <= kLength; ++i)
            for (int wave = 0; wave < kWaves; ++wave) mixed[b][i][wave] = data[b][wave][i];
    }
}
