#include "tools/brunavel-play/Transport.h"

#include <chrono>
#include <cmath>

void Transport::fill(vst::VstTimeInfo& time, double sampleRate, bool recording) {
    const bool want = wantPlaying_.load(std::memory_order_relaxed);
    changed_ = want != playing_.load(std::memory_order_relaxed);
    if (changed_) {
        playing_.store(want, std::memory_order_relaxed);
        // Every start is from bar 1, as the composer's bars count from there.
        if (want) samplePosition_ = beats_ = 0.0;
    }
    const double bpm = tempo();
    time = {};
    time.samplePos = samplePosition_;
    time.sampleRate = sampleRate;
    time.tempo = bpm;
    time.ppqPos = beats_;
    time.barStartPos = std::floor(beats_ / meter_) * meter_;
    time.timeSigNumerator = meter_;
    time.timeSigDenominator = 4;
    time.nanoSeconds = double(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                  std::chrono::steady_clock::now().time_since_epoch())
                                  .count());
    // As hosts send it: the valid bits always, playing while rolling, changed on
    // the first block after a start or stop.
    time.flags = vst::kVstNanosValid | vst::kVstPpqPosValid | vst::kVstTempoValid | vst::kVstBarsValid |
                 vst::kVstTimeSigValid | (want ? vst::kVstTransportPlaying : 0) |
                 (changed_ ? vst::kVstTransportChanged : 0) | (want && recording ? vst::kVstTransportRecording : 0);
}

void Transport::advance(uint32_t frames, double sampleRate) {
    if (!playing_.load(std::memory_order_relaxed)) return;
    samplePosition_ += frames;
    // Tempo changes bend the beat position from here on, never jump it.
    beats_ += frames * tempo() / 60.0 / sampleRate;
    shownBeats_.store(beats_, std::memory_order_relaxed);
}
