// A short MIDI message as it arrived, with the steady-clock time of arrival.
#pragma once

#include <cstdint>

struct MidiMessage {
    int64_t arrivalNanos = 0;
    uint8_t bytes[3] = {};
};
