// One stored note of the recording or of the phrase, linked into its instrument's
// time-ordered list. Its sound vector lives in the same pool block, right after it.
#pragma once

#include <cstdint>

struct NoteEvent {
    NoteEvent* prev;
    NoteEvent* next;
    float pitch;     // recording: normalized pitch; phrase: the draw that chose it
    float duration;  // bars
    float bar;       // a whole number
    float position;  // fraction of the bar
    float* sound;
    int32_t serial;
    int32_t tag;
    uint8_t startFlag;

    // Ordered by (bar, position): this note lies at or after the given moment.
    bool atOrAfter(float atBar, float atPosition) const {
        return bar > atBar || (bar == atBar && position >= atPosition);
    }
};
