// Standard MIDI Files: a reader for formats 0 and 1 that gives the note events
// with their times in ticks and in seconds (tempo map applied), and a writer
// of format 1 files with one track per instrument.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

struct MidiEvent {
    int64_t tick = 0;
    double seconds = 0.0;
    int track = 0;
    uint8_t status = 0;  // 0x8n note-off or 0x9n note-on
    uint8_t key = 0;
    uint8_t velocity = 0;

    bool isNoteOn() const { return (status & 0xF0) == 0x90 && velocity > 0; }
    bool isNoteOff() const { return !isNoteOn(); }
};

// A note for the writer, timed in quarter notes from the start.
struct MidiNote {
    double startBeats = 0.0;
    double lengthBeats = 0.0;
    uint8_t key = 60;
    uint8_t velocity = 100;
};

class MidiFile {
public:
    int format = 0;
    int trackCount = 0;
    int ticksPerQuarter = 0;     // 0 for files timed in SMPTE frames
    std::vector<MidiEvent> events;  // note-ons and note-offs, in time order (ties: track, then file order)
    double lengthSeconds = 0.0;  // end of the longest track

    int noteOnCount(int track) const;

    // Refuses malformed input as a whole with a one-line reason.
    static bool parse(const uint8_t* data, size_t size, MidiFile& out, std::string& error);
    static bool load(const std::string& path, MidiFile& out, std::string& error);

    // Format 1 at the given tempo and meter (beatsPerBar quarter notes); track n
    // holds tracks[n] on MIDI channel n mod 16, and the first track also the tempo and meter.
    static std::vector<uint8_t> encode(const std::vector<std::vector<MidiNote>>& tracks, double tempoBpm,
                                       int beatsPerBar, int ticksPerQuarter = 480);
    static bool save(const std::string& path, const std::vector<std::vector<MidiNote>>& tracks,
                     double tempoBpm, int beatsPerBar, std::string& error);
};

}  // namespace host
