// Note-on and note-off events waiting for their sample offset within the audio
// stream. While the MIDI trigger is on, the block is cut at each due event and the
// held-key count decides whether the composition runs.
#pragma once

#include <array>
#include <cstdint>

#include "platform/vst/VstAbi.h"

class MidiNoteQueue {
public:
    // Events waiting at once. The queue never allocates; beyond this bound new
    // note-ons are dropped, and so are the note-offs that belong to them.
    static constexpr int kCapacity = 1024;

    MidiNoteQueue();

    // Queues a copy of a note-on or note-off (any other event is ignored). It goes
    // after the event inserted last, or first in the list after the queue moved on.
    void insert(const vst::VstMidiEvent& event);
    // Renders up to the next due event: the smallest remaining offset, or limit if
    // that is smaller or nothing is queued. Advances the queue by it.
    int32_t next(int32_t limit);
    // Moves every offset on by d and applies at most one due event. True when that
    // event was a note-on.
    bool advance(int32_t d);
    bool held() const { return heldCount_ > 0; }
    void clear();

    int32_t heldCount() const { return heldCount_; }
    int32_t lastKey() const { return lastKey_; }
    int size() const { return size_; }

private:
    static constexpr int kHead = kCapacity;  // the element that carries no event
    static constexpr int kNone = -1;

    struct Node {
        vst::VstMidiEvent event;
        int prev;
        int next;
    };

    static bool isNoteOn(const vst::VstMidiEvent& event);
    int allocate();
    void unlink(int node);

    std::array<Node, kCapacity + 1> nodes;
    int freeList = kNone;
    int insertionPoint = kHead;
    int size_ = 0;
    int queuedOns = 0;
    int queuedOffs = 0;
    int32_t heldCount_ = 0;
    int32_t lastKey_ = 0;
    std::array<uint16_t, 128> droppedOns{};
};
