// A channel with its chorus and reverb off, so its output pair is the sum of its
// panned voices, and a recorder of everything it rendered.
#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "sound/InstrumentChannel.h"

// A sound vector with a held sustain, no sweep and an open, dry filter; the caller
// adds oscillators, sample choice and pan.
inline std::vector<float> drySound() {
    std::vector<float> p(InstrumentChannel::kParameterCount, 0.0f);
    p[6] = 1.0f;         // sustain
    p[8] = p[9] = 1.0f;  // sweep from, to
    p[14] = 1.0f;        // filter mix: dry
    return p;
}

struct ChannelRig {
    std::unique_ptr<InstrumentChannel> channel = std::make_unique<InstrumentChannel>();
    std::vector<float> left, right;

    ChannelRig() {
        channel->setParameter(23, 0.0f);  // chorus volume
        channel->setParameter(37, 0.0f);  // reverb mix
    }
    // Renders frames samples in pieces of the given size, appending to left and right.
    void render(int frames, int piece = 64) {
        while (frames > 0) {
            const int n = std::min(frames, piece);
            const size_t at = left.size();
            left.resize(at + n, 0.0f);
            right.resize(at + n, 0.0f);
            float* outputs[2] = {left.data() + at, right.data() + at};
            channel->process(nullptr, outputs, n);
            frames -= n;
        }
    }
};
