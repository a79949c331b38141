/*
 * Pairs note-ons with note-offs through a table indexed by channel and key. The table lives on
 * between calls to add, so a note may start in one block and end in a later one. Finished notes
 * gather in closed until takeClosed hands them over.
 */
#include "host/MidiNoteRecorder.h"

namespace host {

MidiNoteRecorder::MidiNoteRecorder() = default;

void MidiNoteRecorder::add(int64_t blockStart, const std::vector<vst::VstMidiEvent>& events) {
    for (const vst::VstMidiEvent& e : events) {
        const auto status = static_cast<uint8_t>(e.midiData[0]);
        const int kind = status & 0xF0;
        if (kind != 0x80 && kind != 0x90) continue;
        const int channel = status & 0x0F;
        const int key = e.midiData[1] & 0x7F;
        const int velocity = e.midiData[2] & 0x7F;
        const int64_t at = blockStart + e.deltaFrames;
        if (kind == 0x90 && velocity > 0) {
            // A key struck again while held ends its first note at the sample where the new one
            // starts.
            if (open[channel][key].start != kClosed) close(channel, key, at);
            open[channel][key] = {at, velocity};
        } else if (open[channel][key].start != kClosed) {
            close(channel, key, at);
        } else {
            ++strayOffs;
        }
    }
}

void MidiNoteRecorder::close(int channel, int key, int64_t at) {
    Open& o = open[channel][key];
    closed.push_back({channel, key, o.velocity, o.start, at - o.start});
    // The start alone marks the key as up; the old velocity stays behind unused.
    o.start = kClosed;
}

std::vector<RecordedNote> MidiNoteRecorder::takeClosed() {
    std::vector<RecordedNote> taken;
    // The swap also leaves closed empty, so no note is handed out twice.
    taken.swap(closed);
    return taken;
}

int MidiNoteRecorder::openCount() const {
    int count = 0;
    for (const auto& keys : open)
        for (const Open& o : keys) count += o.start != kClosed ? 1 : 0;
    return count;
}

}  // namespace host
