// Turns the MIDI a plug-in sends, block by block, back into notes with sample
// times: a note-on opens its key on its channel, and the key's next note-off
// (or note-on with velocity 0, or next note-on) closes it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/vst/VstAbi.h"

namespace host {

struct RecordedNote {
    int channel = 0;    // 0..15
    int key = 0;
    int velocity = 0;
    int64_t start = 0;  // samples
    int64_t length = 0;
};

class MidiNoteRecorder {
public:
    MidiNoteRecorder();

    // Events whose deltaFrames count from blockStart. Events other than notes are skipped.
    void add(int64_t blockStart, const std::vector<vst::VstMidiEvent>& events);
    // The notes closed since the last call, in the order they closed.
    std::vector<RecordedNote> takeClosed();
    // Keys still held, over all channels.
    int openCount() const;
    // Note-offs for keys that were not held.
    int strayOffCount() const { return strayOffs; }

private:
    static constexpr int64_t kClosed = -1;
    void close(int channel, int key, int64_t at);

    struct Open {
        int64_t start = kClosed;
        int velocity = 0;
    };
    std::array<std::array<Open, 128>, 16> open;
    std::vector<RecordedNote> closed;
    int strayOffs = 0;
};

}  // namespace host
