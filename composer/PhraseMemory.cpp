/*
 * Holds a looping phrase as an EventList with an index of where each bar starts and how many notes
 * it has. append fills it bar by bar, timeToNext plays one bar at a time and asks the decider for
 * the next, and recordInBar rewrites a bar in place. serialize and load carry the notes as flat
 * little-endian records; the index is not stored but rebuilt on loading. The index points into the
 * lists, so any code that releases notes has to renew it.
 */
#include "composer/PhraseMemory.h"

#include "platform/LittleEndian.h"

#include <cmath>
#include <cstring>

namespace {

// Five 32-bit words: total size, instrument count, bar count, kNoteHeaderSize and the bytes of one
// sound vector.
constexpr size_t kHeaderSize = 20;
constexpr int32_t kNoteHeaderSize = 40;
// Equal to kSound, where the sound values begin; the two must change together. With two sound
// parameters a record takes 48 + 8 = 56 bytes.
constexpr size_t kRecordFixedSize = 48;


// Offsets inside a note record.
enum : size_t {
    // Bytes 8 to 15, 32 to 35 and 45 to 47 belong to no field and stay zero. The bar is written
    // twice, but load and validState read only kBar.
    kInstrument = 0,
    kBarCopy = 4,
    kPitch = 16,
    kDuration = 20,
    kBar = 24,
    kPosition = 28,
    kSerial = 36,
    kTag = 40,
    kStartFlag = 44,
    kSound = 48,
};

}  // namespace

PhraseMemory::PhraseMemory(NoteEventPool& pool, LoopDecider* decider, int barCount, int instrumentCount,
                           int soundParameterCount, float samplesPerBar)
    : EventList(pool, instrumentCount, soundParameterCount, samplesPerBar),
      decider(decider),
      barCount(barCount),
      notesInBar(instrumentCount),
      barStarts(instrumentCount),
      lastStartedBar(instrumentCount),
      playingBar(instrumentCount),
      restBar(instrumentCount),
      recomposed(instrumentCount) {
    reset(samplesPerBar);
}

PhraseMemory::~PhraseMemory() = default;

// Releases all notes first and then nulls the bar starts and lastAdded, which would otherwise
// point at released blocks. Setting needsSeek makes the next timeToNext ask the decider for a bar.
void PhraseMemory::reset(float samplesPerBar) {
    clear();
    setSamplesPerBar(samplesPerBar);
    for (int i = 0; i < instrumentCount; ++i) {
        notesInBar[i].fill(0);
        barStarts[i].fill(nullptr);
        lastStartedBar[i] = -1;
        playingBar[i] = 2;
        restBar[i] = false;
        recomposed[i] = false;
        lastBar[i] = -10;
        needsSeek[i] = true;
        active[i] = false;
    }
    serialCounter = 0;
    complete = false;
    lastAdded = nullptr;
}

void PhraseMemory::append(int instrument, float bar, float offset, float draw, float duration,
                          const float* sound) {
    if (bar > barCount) return;
    const int i = instrument, b = static_cast<int>(bar);
    record(i, bar, offset, draw, duration, sound);
    if (b < barCount) notesInBar[i][b] += 1;
    // True only for the first note of a new bar; record has just left the cursor on that note. One
    // instrument starting bar barCount - 1 is enough to mark the phrase complete.
    if (lastStartedBar[i] < b) {
        barStarts[i][b] = cursor[i];
        lastStartedBar[i] = b;
        if (b == barCount - 1) complete = true;
    }
}

void PhraseMemory::jumpToBar(int bar, int instrument) {
    playingBar[instrument] = bar;
    // Starting at the bar's own first note keeps the seek short; with a null entry, seek falls
    // back to the head of the list.
    cursor[instrument] = barStarts[instrument][bar];
    seek(instrument, static_cast<float>(bar), 0.0f);
}

// The host's bar is ignored, because the phrase counts in its own playingBar. Only the position
// within the bar comes from the host.
float PhraseMemory::timeToNext(int, double position, int instrument) {
    const int i = instrument;
    float extra = 0.0f;
    // Consumed before the code below can set it again, so a rest decided in one call delays the
    // note of the next. With 1000 samples per bar, a note 350 samples away then starts after 1350.
    if (restBar[i]) {
        restBar[i] = false;
        extra = samplesInBar;
    }
    if (recomposed[i]) {
        recomposed[i] = false;
        // insertInBar has left the cursor on a newly written note, so the search for the current
        // position restarts from the bar's new first note.
        cursor[i] = barStarts[i][playingBar[i]];
        seek(i, static_cast<float>(playingBar[i]), static_cast<float>(position));
    }
    // Leaving the phrase bar: the decider picks the next one (or ends the loop).
    if (needsSeek[i] || cursor[i] == nullptr || cursor[i]->bar != static_cast<float>(playingBar[i])) {
        // The result is used at once as an index into barStarts, so the decider must return a
        // valid bar. This point is reached, for example, when takeSound has moved the cursor from
        // bar 1 to a note in bar 2 while playingBar is still 1.
        playingBar[i] = decider->decideLoopBar(i, true);
        cursor[i] = barStarts[i][playingBar[i]];
        // A bar of fewer than two notes is followed by a bar of rest.
        if (cursor[i] != nullptr && notesInBar[i][static_cast<int>(cursor[i]->bar)] < 2) restBar[i] = true;
    }
    if (needsSeek[i]) {
        seek(i, static_cast<float>(playingBar[i]), static_cast<float>(position));
        needsSeek[i] = false;
        // The position may lie behind the bar's last note, which takes the seek into another bar.
        // Going back to the first note lets the base class wrap the time: with 1000 samples per
        // bar, position 900 and a first note at 0.1 give 100 - 900 + 1000 = 200.
        if (cursor[i] != nullptr && cursor[i]->bar != static_cast<float>(playingBar[i]))
            jumpToBar(playingBar[i], i);
    }
    // No check for a jump back: a loop returns to earlier bars as a matter of course, and any
    // needed seek is already done.
    const float t = EventList::timeToNext(playingBar[i], position, i, false);
    // A negative time passes through unchanged, since adding a bar of rest would turn "nothing to
    // play" into a start time.
    return t < 0.0f ? t : t + extra;
}

void PhraseMemory::rewindToCurrentBars() {
    if (complete)
        for (int i = 0; i < instrumentCount; ++i) cursor[i] = barStarts[i][playingBar[i]];
    rewind();
}

void PhraseMemory::recordInBar(int instrument, int bar, float position, float draw, float duration,
                               const float* sound, bool first) {
    const int i = instrument;
    // A reference, so insertInBar updates the bar start itself. A bar is rewritten by one call
    // with `first` set and then calls without it; lastAdded is shared by all instruments, so such
    // runs must not be interleaved. Unlike the offset in append, the position is already a
    // fraction of a bar.
    NoteEvent*& slot = first ? barStarts[i][bar] : lastAdded;
    if (slot == nullptr) return;  // only a complete phrase is recomposed
    insertInBar(i, slot, static_cast<float>(bar), position, draw, duration, sound, first);
    lastAdded = slot;
    if (first) {
        slot->startFlag = 1;
        // The bar's old notes are gone, so counting starts again.
        notesInBar[i][bar] = 1;
    } else {
        notesInBar[i][bar] += 1;
    }
}

void PhraseMemory::markRecomposed(int instrument, int bar) {
    // Only the bar being played needs its cursor put back, which the next timeToNext does.
    if (playingBar[instrument] == bar) recomposed[instrument] = true;
}

const uint8_t* PhraseMemory::serialize() {
    if (!complete) return nullptr;
    const size_t recordSize = kRecordFixedSize + sizeof(float) * soundParameterCount;
    size_t notes = 0;
    for (int i = 0; i < instrumentCount; ++i)
        for (const NoteEvent* e = head[i]; e != nullptr; e = e->next) ++notes;
    // The notes are counted beforehand so that the buffer is sized once: three notes of 56 bytes
    // need 20 + 168 = 188. The returned pointer leads into this member and holds only until the
    // next serialize.
    stateBuffer.assign(kHeaderSize + notes * recordSize, 0);
    uint8_t* out = stateBuffer.data();
    littleEndian::writeU32(out, static_cast<uint32_t>(stateBuffer.size()));
    littleEndian::writeU32(out + 4, static_cast<uint32_t>(instrumentCount));
    littleEndian::writeU32(out + 8, static_cast<uint32_t>(barCount));
    littleEndian::writeU32(out + 12, kNoteHeaderSize);
    littleEndian::writeU32(out + 16, static_cast<uint32_t>(sizeof(float) * soundParameterCount));
    out += kHeaderSize;
    for (int i = 0; i < instrumentCount; ++i) {
        for (const NoteEvent* e = head[i]; e != nullptr; e = e->next, out += recordSize) {
            littleEndian::writeU32(out + kInstrument, static_cast<uint32_t>(i));
            littleEndian::writeFloat(out + kBarCopy, e->bar);
            littleEndian::writeFloat(out + kPitch, e->pitch);
            littleEndian::writeFloat(out + kDuration, e->duration);
            littleEndian::writeFloat(out + kBar, e->bar);
            littleEndian::writeFloat(out + kPosition, e->position);
            littleEndian::writeU32(out + kSerial, static_cast<uint32_t>(e->serial));
            littleEndian::writeU32(out + kTag, static_cast<uint32_t>(e->tag));
            out[kStartFlag] = e->startFlag;
            for (int j = 0; j < soundParameterCount; ++j) littleEndian::writeFloat(out + kSound + 4 * j, e->sound[j]);
        }
    }
    return stateBuffer.data();
}

// A state is taken only whole: matching header and length, records grouped by
// instrument in order, each instrument's bars 0..6 all present in order, positions
// in [0, 1), durations of at most a bar, and finite values throughout.
bool PhraseMemory::validState(const uint8_t* buffer, size_t size) const {
    const size_t recordSize = kRecordFixedSize + sizeof(float) * soundParameterCount;
    if (buffer == nullptr || size < kHeaderSize) return false;
    if (littleEndian::readU32(buffer) != size || littleEndian::readU32(buffer + 4) != uint32_t(instrumentCount) ||
        littleEndian::readU32(buffer + 8) != uint32_t(barCount) || littleEndian::readU32(buffer + 12) != uint32_t(kNoteHeaderSize) ||
        littleEndian::readU32(buffer + 16) != sizeof(float) * soundParameterCount)
        return false;
    // Only whole records may follow the header, which keeps the loop below from reading past the
    // end.
    if ((size - kHeaderSize) % recordSize != 0) return false;
    int instrument = 0;
    int bar = -1;  // last bar seen for `instrument`
    for (const uint8_t* at = buffer + kHeaderSize; at < buffer + size; at += recordSize) {
        const uint32_t index = littleEndian::readU32(at + kInstrument);
        if (index >= uint32_t(instrumentCount)) return false;
        // Since `bar` starts at -1, a first record for any instrument but 0 fails here as well.
        if (int(index) != instrument) {
            // The previous instrument must be whole, the next one must follow it.
            if (bar != barCount || int(index) != instrument + 1) return false;
            instrument = int(index);
            bar = -1;
        }
        const float noteBar = littleEndian::readFloat(at + kBar), position = littleEndian::readFloat(at + kPosition),
                    duration = littleEndian::readFloat(at + kDuration), pitch = littleEndian::readFloat(at + kPitch);
        // Written as a negated range so that NaN fails too, and placed before the conversion to
        // int, which needs a value in range.
        if (!(noteBar >= 0.0f && noteBar <= float(barCount)) || noteBar != std::floor(noteBar)) return false;
        const int b = int(noteBar);
        if (b != bar && b != bar + 1) return false;  // bars in order, none left out
        bar = b;
        if (!(position >= 0.0f && position < 1.0f) || !(duration >= 0.0f && duration <= 1.0f) ||
            !std::isfinite(pitch))
            return false;
        for (int j = 0; j < soundParameterCount; ++j)
            if (!std::isfinite(littleEndian::readFloat(at + kSound + 4 * j))) return false;
    }
    // The loop checks an instrument only when the next one begins, so the last is checked here. A
    // state without records fails because `bar` is still -1.
    return instrument == instrumentCount - 1 && bar == barCount;
}

void PhraseMemory::load(const uint8_t* buffer, size_t size) {
    // Done before the check, so a rejected state leaves an empty phrase and not the previous one.
    reset(samplesInBar);
    if (!validState(buffer, size)) return;
    const size_t recordSize = kRecordFixedSize + sizeof(float) * soundParameterCount;
    std::vector<float> sound(soundParameterCount);
    for (const uint8_t* at = buffer + kHeaderSize; at < buffer + size; at += recordSize) {
        const int i = int(littleEndian::readU32(at + kInstrument));
        for (int j = 0; j < soundParameterCount; ++j) sound[j] = littleEndian::readFloat(at + kSound + 4 * j);
        NoteEvent* event = newEvent(littleEndian::readFloat(at + kBar), littleEndian::readFloat(at + kPosition), littleEndian::readFloat(at + kPitch),
                                    littleEndian::readFloat(at + kDuration), sound.data());
        event->serial = int32_t(littleEndian::readU32(at + kSerial));
        event->tag = int32_t(littleEndian::readU32(at + kTag));
        event->startFlag = at[kStartFlag];
        // While loading, the cursor marks the tail of the list. reset left it null, so an
        // instrument's first note becomes the head.
        linkAfter(i, cursor[i], event);
        cursor[i] = event;
    }
    for (int i = 0; i < instrumentCount; ++i) {
        cursor[i] = head[i];
        playingBar[i] = 0;
        for (NoteEvent* e = head[i]; e != nullptr; e = e->next) {
            const int b = int(e->bar);
            if (e->prev == nullptr) {
                barStarts[i][b] = e;
            } else if (e->bar != e->prev->bar) {
                barStarts[i][b] = e;
                // Counts up once per new bar, so with every bar from 0 to barCount present it ends
                // at barCount.
                playingBar[i] += 1;
            }
            notesInBar[i][b] += 1;
        }
        active[i] = true;
    }
    empty = false;
    complete = true;
}
