// The app's own transport: play and stop from bar 1, tempo and meter, turned
// into the time information a plug-in asks for once a block. Play, stop and
// tempo are requested from any thread; the audio thread applies them at the
// start of a block.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/vst/VstAbi.h"

class Transport {
public:
    Transport(double tempo, int meter) : tempo_(tempo), meter_(meter) {}

    // Any thread.
    void requestPlaying(bool on) { wantPlaying_.store(on, std::memory_order_relaxed); }
    void requestTempo(double bpm) { tempo_.store(bpm, std::memory_order_relaxed); }
    bool playing() const { return playing_.load(std::memory_order_relaxed); }
    // What was asked last, applied at the next block.
    bool wantsPlaying() const { return wantPlaying_.load(std::memory_order_relaxed); }
    double tempo() const { return tempo_.load(std::memory_order_relaxed); }
    int meter() const { return meter_; }
    // Bar (from 1) and beat (from 1) of the last block, for status displays.
    double positionBeats() const { return shownBeats_.load(std::memory_order_relaxed); }

    // Audio thread: the record for the block about to be processed, then the
    // position moved on by its length.
    void fill(vst::VstTimeInfo& time, double sampleRate, bool recording);
    void advance(uint32_t frames, double sampleRate);

private:
    std::atomic<bool> wantPlaying_{false};
    std::atomic<bool> playing_{false};
    std::atomic<double> tempo_;
    const int meter_;
    std::atomic<double> shownBeats_{0.0};
    // Audio thread only.
    bool changed_ = false;
    double samplePosition_ = 0.0;
    double beats_ = 0.0;
};
