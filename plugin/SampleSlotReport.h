// What a host learns of one sample slot through a vendor-specific call, so that it
// can tell the user why an instrument is silent (the render tool warns with it).
#pragma once

#include <cstdint>

#include "platform/vst/VstAbi.h"

// A plain record in host byte order; both texts are NUL-terminated and cut to fit.
struct SampleSlotReport {
    // index = this code, value = instrument * 4 + slot, ptr = a SampleSlotReport;
    // answers 1, or 0 for an unknown slot or no record.
    static constexpr int32_t kCall = vst::fourCC('B', 'r', 'S', 'l');

    int32_t loaded;      // 1 when the slot holds sound
    char file[1024];     // the file the slot names; empty for an empty slot
    char problem[256];   // why a named file gave no sound; empty when it did
};
