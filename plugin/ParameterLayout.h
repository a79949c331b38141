// The layout of the parameter index space, as the editor is given it.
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
};
