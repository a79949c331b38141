/*
 * Converts between Standard MIDI Files and note lists. Reading goes through parse, which checks
 * the header, hands each track's bytes to parseTrack, and collects the events and tempo changes of
 * all tracks in two shared lists. Only when every track has been read are both lists sorted and
 * ticks turned into seconds, since a tempo change in one track applies to the others too. Writing
 * goes through encode, which turns each note into an on and an off event, sorts them, and stores
 * the gaps between them.
 */
#include "host/MidiFile.h"

#include <algorithm>
#include <cmath>

#include "host/AtomicFile.h"
#include "host/ByteCursor.h"
#include "host/ByteWriter.h"
#include "host/ReadFile.h"

namespace host {

namespace {

constexpr uint32_t kHeaderId = 0x4D546864;  // "MThd"
constexpr uint32_t kTrackId = 0x4D54726B;   // "MTrk"
constexpr uint32_t kDefaultTempo = 500000;  // microseconds per quarter note: 120 BPM
constexpr size_t kMaxFileSize = 64u << 20;

struct TempoChange {
    int64_t tick;
    uint32_t microsPerQuarter;
};

// Variable-length quantity: at most four bytes of seven bits.
bool readVarLen(ByteCursor& in, uint32_t& value) {
    // Each byte adds seven bits, high group first, and a clear top bit ends the number: 83 60
    // gives 3 * 128 + 96 = 480.
    value = 0;
    for (int k = 0; k < 4; ++k) {
        uint8_t b = 0;
        if (!in.u8(b)) return false;
        value = (value << 7) | (b & 0x7F);
        if (!(b & 0x80)) return true;
    }
    // The fourth byte still asked for another one. Accepted values therefore stay at or below
    // 0x0FFFFFFF.
    return false;
}

// Splits the value into seven-bit groups, lowest first, then writes them in reverse with the top
// bit set on all but the last: 480 becomes 83 60. Zero still gives one byte, because the loop body
// runs before its test.
void writeVarLen(ByteWriter& w, uint32_t value) {
    uint8_t groups[5];
    int n = 0;
    do {
        groups[n++] = uint8_t(value & 0x7F);
        value >>= 7;
    } while (value);
    while (n > 1) w.u8(groups[--n] | 0x80);
    w.u8(groups[0]);
}

// Data bytes of a channel message by its high nibble.
int dataLength(uint8_t status) { return (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2; }

// Appends to events and tempi, which the caller shares between tracks. The cursor is a copy that
// covers this track's body alone, so a bad length cannot reach into the next chunk.
bool parseTrack(ByteCursor in, int track, std::vector<MidiEvent>& events, std::vector<TempoChange>& tempi,
                int64_t& endTick, std::string& error) {
    const auto fail = [&](const std::string& what) {
        error = "track " + std::to_string(track + 1) + ": " + what;
        return false;
    };
    int64_t tick = 0;
    // The last channel status, reused when an event starts with a data byte; 0 means there is none
    // to reuse.
    uint8_t running = 0;
    while (in.remaining() > 0) {
        uint32_t delta = 0;
        if (!readVarLen(in, delta)) return fail("bad delta time");
        tick += delta;
        uint8_t first = 0;
        if (!in.u8(first)) return fail("event runs past the end of the track");
        if (first == 0xFF) {
            uint8_t type = 0;
            uint32_t length = 0;
            if (!in.u8(type) || !readVarLen(in, length)) return fail("meta event runs past the end of the track");
            // Taken before the skip, but read only after the skip has shown that all length bytes
            // exist.
            const uint8_t* payload = in.current();
            if (!in.skip(length)) return fail("meta event length runs past the end of the track");
            if (type == 0x51 && length == 3) {
                const uint32_t micros = (uint32_t(payload[0]) << 16) | (payload[1] << 8) | payload[2];
                // Bytes 07 A1 20 give 500000. A zero tempo is dropped, since it would make time
                // stand still.
                if (micros > 0) tempi.push_back({tick, micros});
            } else if (type == 0x2F) {
                break;  // end of track; anything after it is not part of the track
            }
            // A meta event cancels running status, as does a sysex event below, so the next
            // channel message must bring its own status byte.
            running = 0;
            continue;
        }
        if (first == 0xF0 || first == 0xF7) {
            uint32_t length = 0;
            if (!readVarLen(in, length) || !in.skip(length)) return fail("sysex length runs past the end of the track");
            running = 0;
            continue;
        }
        if (first > 0xF0) return fail("unexpected system message in a file");
        uint8_t status = first;
        uint8_t data[2] = {};
        int have = 0;
        if (first < 0x80) {
            if (!running) return fail("running status without a preceding status byte");
            status = running;
            // The byte just read is already the first data byte, so the loop below fetches only
            // what is still needed: one more for a note, none for a program change.
            data[have++] = first;
        }
        running = status;
        while (have < dataLength(status)) {
            uint8_t b = 0;
            if (!in.u8(b)) return fail("running status past the end of the track");
            if (b & 0x80) return fail("status byte where a data byte belongs");
            data[have++] = b;
        }
        // Other channel messages are read in full only to keep the cursor in step. The seconds
        // stay 0.0 until parse has the whole tempo map.
        const uint8_t kind = status & 0xF0;
        if (kind == 0x80 || kind == 0x90) events.push_back({tick, 0.0, track, status, data[0], data[1]});
    }
    endTick = tick;
    return true;
}

}  // namespace

int MidiFile::noteOnCount(int track) const {
    return int(std::count_if(events.begin(), events.end(),
                             [track](const MidiEvent& e) { return e.track == track && e.isNoteOn(); }));
}

bool MidiFile::parse(const uint8_t* data, size_t size, MidiFile& out, std::string& error) {
    ByteCursor in(data, size);
    uint32_t id = 0, headerLength = 0;
    uint16_t format = 0, tracks = 0, division = 0;
    if (!in.u32be(id) || id != kHeaderId) {
        error = "not a Standard MIDI File";
        return false;
    }
    // At least six bytes are proved present here, so the three reads below need no check of their
    // own. A longer header is accepted and its extra bytes are skipped.
    if (!in.u32be(headerLength) || headerLength < 6 || headerLength > in.remaining()) {
        error = "bad header chunk length";
        return false;
    }
    in.u16be(format);
    in.u16be(tracks);
    in.u16be(division);
    in.skip(headerLength - 6);
    if (format > 1) {
        error = "format " + std::to_string(format) + " is not supported (only 0 and 1)";
        return false;
    }
    if (format == 0 && tracks != 1) {
        error = "format 0 with " + std::to_string(tracks) + " tracks";
        return false;
    }
    const bool smpte = division & 0x8000;
    double framesPerSecond = 0.0;
    if (smpte) {
        // The high byte holds the frame rate as a negative number: division 0xE728 has 0xE7 = -25
        // and 0x28 = 40, so 25 frames of 40 ticks make 1000 ticks per second.
        const int frames = -int8_t(division >> 8);
        const int ticksPerFrame = division & 0xFF;
        if ((frames != 24 && frames != 25 && frames != 29 && frames != 30) || ticksPerFrame == 0) {
            error = "bad SMPTE time division";
            return false;
        }
        // A rate of 29 stands for 30000/1001, about 29.97 frames per second.
        framesPerSecond = (frames == 29 ? 30000.0 / 1001.0 : frames) * ticksPerFrame;
    } else if (division == 0) {
        error = "zero ticks per quarter note";
        return false;
    }

    // Filled on the side and moved to out at the very end, so a refused file leaves out untouched.
    MidiFile result;
    result.format = format;
    result.trackCount = tracks;
    std::vector<TempoChange> tempi;
    int64_t endTick = 0;
    int track = 0;
    // Only track chunks advance the count. Every pass uses up at least the eight bytes of a chunk
    // header, so a run of unknown chunks still ends.
    while (track < tracks) {
        uint32_t chunkId = 0, length = 0;
        if (!in.u32be(chunkId) || !in.u32be(length)) {
            error = "truncated: " + std::to_string(track) + " of " + std::to_string(tracks) + " tracks present";
            return false;
        }
        if (length > in.remaining()) {
            error = "bad chunk length (" + std::to_string(length) + " bytes declared, " +
                    std::to_string(in.remaining()) + " left)";
            return false;
        }
        ByteCursor body(in.current(), length);
        in.skip(length);
        if (chunkId != kTrackId) continue;  // unknown chunks are skipped by rule
        int64_t trackEnd = 0;
        if (!parseTrack(body, track, result.events, tempi, trackEnd, error)) return false;
        endTick = std::max(endTick, trackEnd);
        ++track;
    }

    // Ticks to seconds through the tempo map, or through the frame rate for SMPTE timing.
    std::stable_sort(tempi.begin(), tempi.end(), [](auto& a, auto& b) { return a.tick < b.tick; });
    // Events were appended track by track, so a stable sort leaves equal ticks in track order and
    // then in file order.
    std::stable_sort(result.events.begin(), result.events.end(),
                     [](const MidiEvent& a, const MidiEvent& b) { return a.tick < b.tick; });
    // Seconds at each tempo change, so that every event needs one search.
    std::vector<double> secondsAtChange(tempi.size());
    // Each entry adds the time since the previous change at the tempo then in force. With 480
    // ticks per quarter and a first change at tick 960, the default tempo gives 960 * 500000 /
    // 480000000 = 1.0 second.
    for (size_t k = 0; k < tempi.size(); ++k) {
        const int64_t from = k ? tempi[k - 1].tick : 0;
        const uint32_t tempo = k ? tempi[k - 1].microsPerQuarter : kDefaultTempo;
        secondsAtChange[k] =
            (k ? secondsAtChange[k - 1] : 0.0) + double(tempi[k].tick - from) * tempo / (1e6 * division);
    }
    const auto secondsAt = [&](int64_t tick) {
        if (smpte) return double(tick) / framesPerSecond;
        // Finds the first change after the tick; the one before it is in force. If that change was
        // at tick 960 (1.0 second) with tempo 250000, tick 1440 gives 1.0 + 480 * 250000 /
        // 480000000 = 1.25 seconds. Of several changes at one tick, the last counts.
        const auto next = std::upper_bound(tempi.begin(), tempi.end(), tick,
                                           [](int64_t t, const TempoChange& c) { return t < c.tick; });
        if (next == tempi.begin()) return double(tick) * kDefaultTempo / (1e6 * division);
        const size_t k = size_t(next - tempi.begin()) - 1;
        return secondsAtChange[k] + double(tick - tempi[k].tick) * tempi[k].microsPerQuarter / (1e6 * division);
    };
    for (MidiEvent& e : result.events) e.seconds = secondsAt(e.tick);
    result.ticksPerQuarter = smpte ? 0 : division;
    result.lengthSeconds = secondsAt(endTick);
    out = std::move(result);
    return true;
}

bool MidiFile::load(const std::string& path, MidiFile& out, std::string& error) {
    std::vector<uint8_t> bytes;
    return readFile(path, kMaxFileSize, bytes, error) && parse(bytes.data(), bytes.size(), out, error);
}

std::vector<uint8_t> MidiFile::encode(const std::vector<std::vector<MidiNote>>& tracks, double tempoBpm,
                                      int beatsPerBar, int ticksPerQuarter) {
    ByteWriter w;
    w.u32be(kHeaderId);
    w.u32be(6);
    w.u16be(1);
    w.u16be(uint16_t(tracks.size()));
    w.u16be(uint16_t(ticksPerQuarter));

    struct Timed {
        int64_t tick;
        bool on;
        uint8_t key, velocity;
    };
    // Rounds to the nearest tick and moves negative times to 0, as the file cannot hold a time
    // before its start.
    const auto toTick = [&](double beats) { return std::max<int64_t>(0, std::llround(beats * ticksPerQuarter)); };
    for (size_t t = 0; t < tracks.size(); ++t) {
        w.u32be(kTrackId);
        const size_t lengthAt = w.size();
        // A placeholder for the track length, patched once the track's last byte is written.
        w.u32be(0);
        const std::string name = "Instrument " + std::to_string(t);
        w.u8(0);
        w.u8(0xFF);
        w.u8(0x03);
        writeVarLen(w, uint32_t(name.size()));
        w.text(name);
        if (t == 0) {
            // The tempo is stored in three bytes, hence the upper bound: 120 BPM gives 60000000 /
            // 120 = 500000. A tempo of zero or below falls back to the default.
            const long micros =
                tempoBpm > 0.0 ? std::clamp(std::lround(60e6 / tempoBpm), 1L, 0xFFFFFFL) : long(kDefaultTempo);
            const uint8_t tempo[] = {0x00, 0xFF, 0x51, 0x03, uint8_t(micros >> 16), uint8_t(micros >> 8),
                                     uint8_t(micros)};
            w.append(tempo, sizeof tempo);
            const uint8_t meter[] = {0x00, 0xFF, 0x58, 0x04, uint8_t(std::clamp(beatsPerBar, 1, 255)),
                                     2 /* quarter notes */, 24, 8};
            w.append(meter, sizeof meter);
        }
        std::vector<Timed> timed;
        for (const MidiNote& n : tracks[t]) {
            const int64_t start = toTick(n.startBeats);
            // A note lasts at least one tick. With a length of zero, its note-off would sort
            // before its own note-on and leave the key held.
            const int64_t end = std::max(start + 1, toTick(n.startBeats + n.lengthBeats));
            const uint8_t key = n.key & 0x7F;
            timed.push_back({start, true, key, uint8_t(std::clamp<int>(n.velocity, 1, 127))});
            timed.push_back({end, false, key, 0});
        }
        // At equal times the note-off goes first, so a repeated key is not cut by its own end.
        std::stable_sort(timed.begin(), timed.end(), [](const Timed& a, const Timed& b) {
            return a.tick != b.tick ? a.tick < b.tick : (!a.on && b.on);
        });
        const uint8_t channel = uint8_t(t % 16);
        int64_t last = 0;
        for (const Timed& e : timed) {
            // Times are stored as gaps from the previous event. The cap is the largest value that
            // fits in four bytes, the most that readVarLen accepts.
            writeVarLen(w, uint32_t(std::min<int64_t>(e.tick - last, 0x0FFFFFFF)));
            last = e.tick;
            w.u8(uint8_t((e.on ? 0x90 : 0x80) | channel));
            w.u8(e.key);
            w.u8(e.on ? e.velocity : 64);
        }
        const uint8_t end[] = {0x00, 0xFF, 0x2F, 0x00};
        w.append(end, sizeof end);
        // The stored length leaves out the four bytes of the length field itself.
        w.patchU32be(lengthAt, uint32_t(w.size() - lengthAt - 4));
    }
    return std::move(w.bytes());
}

bool MidiFile::save(const std::string& path, const std::vector<std::vector<MidiNote>>& tracks, double tempoBpm,
                    int beatsPerBar, std::string& error) {
    const std::vector<uint8_t> bytes = encode(tracks, tempoBpm, beatsPerBar);
    return AtomicFile::save(path, bytes.data(), bytes.size(), error);
}

}  // namespace host
