/*
 * Turns composed notes into MIDI events for the host. notePlayed collects notes in a waiting list;
 * advanceTo starts those whose time has come and ends those that have run out, adding to a pending
 * list that takeEvents sorts into a VstEvents record. finishBlock does both steps for a block,
 * while stop and release silence what sounds and leave the take to their caller. Times are
 * absolute sample positions until takeEvents subtracts the block start.
 */
#include "plugin/MidiNoteSender.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/UnitValue.h"
#include "sound/SoundParameter.h"

namespace {

constexpr uint8_t kNoteOn = 0x90;
constexpr uint8_t kNoteOff = 0x80;
// Below this the voice makes no synthesizer sound at all.
constexpr float kAudibleLevel = 0.0001f;

}  // namespace

MidiNoteSender::MidiNoteSender() {
    for (auto& keys : soundingUntil) keys.fill(kSilent);
}

// Sums the oscillator levels and caps them at 1: a sum of 0.5 gives 1 + 63 = 64, and 1 or more
// gives 127. The negated comparison sends a NaN sum to the default too.
uint8_t MidiNoteSender::velocityOf(const float* sound) {
    using namespace soundParameter;
    float level = 0.0f;
    for (int p = kSine; p <= kSquare; ++p) level += unitValue(sound[p]);
    if (!(level > kAudibleLevel)) return kDefaultVelocity;
    return static_cast<uint8_t>(1 + std::lround(126.0f * std::min(level, 1.0f)));
}

void MidiNoteSender::notePlayed(int instrument, int noteIndex, int64_t startSample, int32_t lengthSamples,
                                uint8_t velocity) {
    if (instrument < 0 || instrument >= kChannels || noteIndex < 0 || noteIndex >= kKeys) return;
    if (waitingCount == kWaitingCapacity) return;
    // A note-off in the sample of its own note-on would make the note nothing.
    const int64_t end = startSample + std::max<int32_t>(lengthSamples, 1);
    // The running order number settles notes with equal starts. Velocity is kept at 1 or more
    // because a note-on with 0 would read as a note-off.
    waiting[waitingCount++] = {startSample, end, handedOver++, static_cast<uint8_t>(instrument),
                               static_cast<uint8_t>(noteIndex), std::clamp<uint8_t>(velocity, 1, 127)};
}

void MidiNoteSender::advanceTo(int64_t time) {
    std::sort(waiting.begin(), waiting.begin() + waitingCount, [](const Waiting& a, const Waiting& b) {
        return a.start != b.start ? a.start < b.start : a.order < b.order;
    });
    // The end time is exclusive, and starts come before the sweep for ends. With time 512, a note
    // from 100 to 300 gets both its events in this pass, while one starting at 512 keeps waiting.
    int due = 0;
    while (due < waitingCount && waiting[due].start < time) startNote(waiting[due++]);
    std::copy(waiting.begin() + due, waiting.begin() + waitingCount, waiting.begin());
    waitingCount -= due;
    for (int c = 0; c < kChannels; ++c)
        for (int k = 0; k < kKeys; ++k)
            if (soundingUntil[c][k] != kSilent && soundingUntil[c][k] < time) endNote(c, k, soundingUntil[c][k]);
}

void MidiNoteSender::startNote(const Waiting& note) {
    // Beyond the limit the note is dropped whole, so no note-off is owed for it.
    if (startedSinceSend == kNotesPerBlock) return;
    ++startedSinceSend;
    const int64_t sounding = soundingUntil[note.channel][note.key];
    // A key sounds once per channel, so its earlier note ends first. If that was due to end at 300
    // and the new one starts at 200, the note-off goes to 200; if due at 150, it stays at 150.
    if (sounding != kSilent) endNote(note.channel, note.key, std::min(sounding, note.start));
    emit(note.start, kNoteOn | note.channel, note.key, note.velocity);
    soundingUntil[note.channel][note.key] = note.end;
}

void MidiNoteSender::endNote(int channel, int key, int64_t at) {
    emit(at, kNoteOff | static_cast<uint8_t>(channel), static_cast<uint8_t>(key), 0);
    // Marking the key silent at once keeps a second note-off from being made for the same note.
    soundingUntil[channel][key] = kSilent;
}

void MidiNoteSender::emit(int64_t time, uint8_t status, uint8_t key, uint8_t velocity) {
    // Cannot happen while the note limit holds (see kEventCapacity).
    if (pendingCount == kEventCapacity) return;
    pending[pendingCount] = {time, static_cast<uint32_t>(pendingCount), status, key, velocity};
    ++pendingCount;
}

// Notes starting before the given time still get their events; later ones are forgotten for the
// chosen instrument, or for all of them.
void MidiNoteSender::stop(int64_t at, int instrument) {
    advanceTo(at);
    for (int c = 0; c < kChannels; ++c) {
        if (instrument != kAllInstruments && c != instrument) continue;
        for (int k = 0; k < kKeys; ++k)
            if (soundingUntil[c][k] != kSilent) endNote(c, k, at);
    }
    const auto forgotten = std::remove_if(waiting.begin(), waiting.begin() + waitingCount, [&](const Waiting& w) {
        return instrument == kAllInstruments || w.channel == instrument;
    });
    waitingCount = static_cast<int>(forgotten - waiting.begin());
}

// Unlike stop, this keeps the notes that have yet to start.
void MidiNoteSender::release(int64_t at) {
    advanceTo(at);
    for (int c = 0; c < kChannels; ++c)
        for (int k = 0; k < kKeys; ++k)
            if (soundingUntil[c][k] != kSilent) endNote(c, k, at);
}

const vst::VstEvents* MidiNoteSender::finishBlock(int64_t start, int32_t frames) {
    advanceTo(start + std::max(frames, 1));
    return takeEvents(start, frames);
}

const vst::VstEvents* MidiNoteSender::takeEvents(int64_t start, int32_t frames) {
    // Reset even when nothing is pending, since the note limit runs from one take to the next.
    startedSinceSend = 0;
    if (pendingCount == 0) return nullptr;
    // Hosts want a block's events in time order; at one sample, in the order made
    // (a note cut by the same key's next note ends before that one starts).
    std::sort(pending.begin(), pending.begin() + pendingCount, [](const Pending& a, const Pending& b) {
        return a.time != b.time ? a.time < b.time : a.order < b.order;
    });
    const int64_t last = std::max(frames, 1) - 1;
    EventRecord& record = records[current];
    auto& events = midi[current];
    for (int e = 0; e < pendingCount; ++e) {
        const Pending& p = pending[e];
        vst::VstMidiEvent& m = events[e];
        m = {};
        m.type = vst::kVstMidiType;
        m.byteSize = sizeof m;
        // Events outside the block move to its nearest edge: with start 1000 and 256 frames, time
        // 990 becomes offset 0 and time 1300 becomes 255.
        m.deltaFrames = static_cast<int32_t>(std::clamp<int64_t>(p.time - start, 0, last));
        m.midiData[0] = static_cast<char>(p.status);
        m.midiData[1] = static_cast<char>(p.key + kFirstKey);
        m.midiData[2] = static_cast<char>(p.velocity);
        record.events[e] = reinterpret_cast<vst::VstEvent*>(&m);
    }
    record.numEvents = pendingCount;
    record.reserved = 0;
    pendingCount = 0;
    // Switching records leaves the one just returned intact while the next is filled.
    current = 1 - current;
    return reinterpret_cast<const vst::VstEvents*>(&record);
}

// Counts keys whose note-off has not been made yet; waiting notes are not included.
int MidiNoteSender::soundingCount() const {
    int count = 0;
    for (const auto& keys : soundingUntil)
        for (int64_t until : keys) count += until != kSilent ? 1 : 0;
    return count;
}
