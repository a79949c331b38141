// Measurement helpers for the sound tests: spectra and levels.
#pragma once

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace measure {

// Magnitude spectrum of x (size a power of two), bins 0..size/2.
inline std::vector<double> magnitudes(std::vector<double> x, bool hann = false) {
    const size_t n = x.size();
    if (hann)
        for (size_t i = 0; i < n; ++i) x[i] *= 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / n);
    std::vector<std::complex<double>> a(x.begin(), x.end());
    // Put the samples in bit-reversed order, which the in-place passes below need. j counts with
    // its carry running down from the top bit: 4, 2, 6, 1 and so on for n = 8.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    // Each pass joins neighbouring transforms of len / 2 points into one of len points.
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2 * std::numbers::pi / len);
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> wk = 1.0;
            for (size_t k = 0; k < len / 2; ++k, wk *= w) {
                const auto u = a[i + k], v = a[i + k + len / 2] * wk;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
    // Real input makes the upper bins mirror images. Nothing is scaled: without the window, a sine
    // of amplitude A exactly on an inner bin reads A * n / 2.
    std::vector<double> m(n / 2 + 1);
    for (size_t k = 0; k <= n / 2; ++k) m[k] = std::abs(a[k]);
    return m;
}

inline double decibels(double ratio) { return 20.0 * std::log10(ratio); }

// Frequency of a periodic signal from its rising zero crossings, interpolated.
inline double zeroCrossingFrequency(const std::vector<float>& x, double rate) {
    double first = -1, last = -1;
    int count = 0;
    for (size_t i = 1; i < x.size(); ++i)
        if (x[i - 1] < 0 && x[i] >= 0) {
            // Samples -1 at 4 and 3 at 5 give t = 4.25.
            const double t = (i - 1) + x[i - 1] / (x[i - 1] - x[i]);
            if (first < 0) first = t;
            else ++count;
            last = t;
        }
    // count holds periods, not crossings, so at least two crossings are needed.
    return count / (last - first) * rate;
}

}  // namespace measure
