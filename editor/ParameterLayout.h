// The layout of the parameter index space, as the editor is given it: three global
// parameters, then per instrument a low/high pair for each of the channel's sound
// parameters, then the composer blocks, the scale blocks and the rhythm blocks
// (durations, then bar weights) of the instruments, one after the other.
#pragma once

#include <cstdint>

struct ParameterLayout {
    int32_t globalCount;
    int32_t scaleBase;
    int32_t composerBase;
    int32_t rhythmBase;
    int32_t instrumentCount;
    int32_t rangesPerInstrument;
    int32_t composerBlockSize;
    int32_t scaleSize;
    int32_t rhythmSteps;
    int32_t barCount;

    // The plug-in's sizes; only the range blocks depend on the channels.
    static constexpr int32_t kGlobalCount = 3;
    static constexpr int32_t kInstrumentCount = 4;
    static constexpr int32_t kComposerBlockSize = 20;
    static constexpr int32_t kScaleSize = 12;
    static constexpr int32_t kRhythmSteps = 16;
    static constexpr int32_t kBarCount = 16;
    // A sound parameter takes two indices: its low and its high value.
    static constexpr int32_t kPairSize = 2;

    // The plug-in's layout for channels of soundParameters parameters each.
    static constexpr ParameterLayout forSoundParameters(int32_t soundParameters) {
        const int32_t ranges = kPairSize * soundParameters;
        const int32_t composerBase = kGlobalCount + kInstrumentCount * ranges;
        const int32_t scaleBase = composerBase + kInstrumentCount * kComposerBlockSize;
        const int32_t rhythmBase = scaleBase + kInstrumentCount * kScaleSize;
        return {kGlobalCount, scaleBase,          composerBase, rhythmBase,   kInstrumentCount,
                ranges,       kComposerBlockSize, kScaleSize,   kRhythmSteps, kBarCount};
    }

    constexpr int32_t rhythmBlockSize() const { return rhythmSteps + barCount; }
    constexpr int32_t parameterCount() const { return rhythmBase + instrumentCount * rhythmBlockSize(); }
    // First index of each instrument's blocks.
    constexpr int32_t rangeBlock(int32_t instrument) const { return globalCount + rangesPerInstrument * instrument; }
    constexpr int32_t composerBlock(int32_t instrument) const { return composerBase + composerBlockSize * instrument; }
    constexpr int32_t scaleBlock(int32_t instrument) const { return scaleBase + scaleSize * instrument; }
    constexpr int32_t rhythmBlock(int32_t instrument) const { return rhythmBase + rhythmBlockSize() * instrument; }
};
