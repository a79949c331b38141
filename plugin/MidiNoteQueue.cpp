/*
 * Keeps waiting notes in a doubly linked list inside a fixed array, with unused nodes chained in a
 * free list. insert adds events at the insertion point; next finds the nearest offset and has
 * advance subtract it from every event and apply one due event to the held count. Events that
 * share an offset therefore take several calls.
 */
#include "plugin/MidiNoteQueue.h"

#include <algorithm>

namespace {

int keyOf(const vst::VstMidiEvent& event) { return event.midiData[1] & 0x7F; }

bool isNoteEvent(const vst::VstMidiEvent& event) {
    const int kind = static_cast<uint8_t>(event.midiData[0]) & 0xF0;
    return kind == 0x80 || kind == 0x90;
}

}  // namespace

MidiNoteQueue::MidiNoteQueue() { clear(); }

// A note-on with velocity 0 counts as a note-off, as MIDI defines it.
bool MidiNoteQueue::isNoteOn(const vst::VstMidiEvent& event) {
    return (static_cast<uint8_t>(event.midiData[0]) & 0xF0) == 0x90 && (event.midiData[2] & 0x7F) != 0;
}

void MidiNoteQueue::clear() {
    nodes[kHead].prev = nodes[kHead].next = kNone;
    freeList = kNone;
    for (int n = kCapacity - 1; n >= 0; --n) {
        nodes[n].next = freeList;
        freeList = n;
    }
    insertionPoint = kHead;
    size_ = queuedOns = queuedOffs = 0;
    heldCount_ = 0;
    droppedOns.fill(0);
}

// Needs a free node; insert checks the capacity first.
int MidiNoteQueue::allocate() {
    const int node = freeList;
    freeList = nodes[node].next;
    ++size_;
    return node;
}

// The head element guarantees a predecessor, so only the successor can be absent.
void MidiNoteQueue::unlink(int node) {
    const int before = nodes[node].prev;
    const int after = nodes[node].next;
    nodes[before].next = after;
    if (after != kNone) nodes[after].prev = before;
    nodes[node].next = freeList;
    freeList = node;
    --size_;
}

void MidiNoteQueue::insert(const vst::VstMidiEvent& event) {
    if (!isNoteEvent(event)) return;
    const int key = keyOf(event);
    if (isNoteOn(event)) {
        // Keep room for the note-off of every key held or queued, so that a held
        // count can always come back down.
        const int expectedOffs = std::max(0, heldCount_ + queuedOns - queuedOffs);
        // With one note-on queued and two keys held, 1 + 1 + 3 + 1 = 6 places are needed: the
        // queued event, this one, three owed note-offs and this note's own.
        if (size_ + 1 + expectedOffs + 1 > kCapacity) {
            ++droppedOns[key];
            return;
        }
        ++queuedOns;
    } else {
        // Swallows the note-off of a dropped note-on, which would otherwise lower the count for
        // another held key.
        if (droppedOns[key] > 0) {
            --droppedOns[key];
            return;
        }
        if (size_ == kCapacity) return;
        ++queuedOffs;
    }
    const int node = allocate();
    nodes[node].event = event;
    // An offset before the block start is due at once.
    nodes[node].event.deltaFrames = std::max(0, event.deltaFrames);
    const int after = nodes[insertionPoint].next;
    nodes[node].prev = insertionPoint;
    nodes[node].next = after;
    nodes[insertionPoint].next = node;
    if (after != kNone) nodes[after].prev = node;
    insertionPoint = node;
}

int32_t MidiNoteQueue::next(int32_t limit) {
    int32_t d = limit;
    for (int n = nodes[kHead].next; n != kNone; n = nodes[n].next)
        d = std::min(d, nodes[n].event.deltaFrames);
    advance(d);
    return d;
}

bool MidiNoteQueue::advance(int32_t d) {
    insertionPoint = kHead;
    int due = kNone;
    // The first due event in list order wins. Offsets 10, 10 and 50 moved by 10 become 0, 0 and
    // 40: the first is applied, the second waits for the next call.
    for (int n = nodes[kHead].next; n != kNone; n = nodes[n].next) {
        nodes[n].event.deltaFrames -= d;
        if (due == kNone && nodes[n].event.deltaFrames <= 0) due = n;
    }
    if (due == kNone) return false;
    const vst::VstMidiEvent event = nodes[due].event;
    unlink(due);
    if (isNoteOn(event)) {
        --queuedOns;
        ++heldCount_;
        lastKey_ = keyOf(event);
        return true;
    }
    --queuedOffs;
    // A note-off without a held key must not push the count below zero.
    if (heldCount_ > 0) --heldCount_;
    return false;
}
