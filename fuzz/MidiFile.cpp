// Any byte string given to the Standard MIDI File reader is either refused with
// a reason or read into events in time order within the declared tracks.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/MidiFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    host::MidiFile song;
    std::string error;
    if (!host::MidiFile::parse(data, size, song, error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    for (size_t k = 0; k < song.events.size(); ++k) {
        const host::MidiEvent& e = song.events[k];
        if (e.track < 0 || e.track >= song.trackCount || !std::isfinite(e.seconds) || e.seconds < 0.0) std::abort();
        if (k > 0 && (e.tick < song.events[k - 1].tick || e.seconds < song.events[k - 1].seconds)) std::abort();
        if (e.seconds > song.lengthSeconds) std::abort();
    }
    return 0;
}
