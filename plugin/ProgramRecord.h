// The one stored program: every parameter value, the rack's sample-setup section,
// the name and the composer's phrase state.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/vst/HostText.h"

struct ProgramRecord {
    static constexpr int kNameSize = 24;

    explicit ProgramRecord(int numParams) : values(numParams, 0.0f) { setName("Init"); }

    // Keeps at most kNameSize - 1 characters; reads no further than that.
    void setName(const char* text) { hostText::copy(name, text, kNameSize); }

    std::vector<float> values;
    std::vector<uint8_t> rackData;
    char name[kNameSize] = {};
    std::vector<uint8_t> phraseState;
};
