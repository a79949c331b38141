// The notes the instruments play, sent to the host as MIDI so that they can drive
// other instruments: instrument n on MIDI channel n + 1, key = note index + 21, a
// note-on at the sample the note starts and a note-off at its end, however many
// blocks later. Everything is sized ahead; the audio thread never allocates here.
//
// A MIDI channel carries one note per key: a note that starts while the same key
// still sounds ends the earlier one at that sample. A block sends at most
// kNotesPerBlock note-ons; notes beyond that are dropped whole, with their note-offs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/vst/VstAbi.h"

class MidiNoteSender {
public:
    static constexpr int kChannels = 4;
    static constexpr int kKeys = 96;          // note indices
    static constexpr int kFirstKey = 21;      // MIDI key of note index 0
    static constexpr int kNotesPerBlock = 256;
    static constexpr int kWaitingCapacity = 512;  // notes handed over before their start
    // Every key sounding at the last send can end, and every note a block starts can
    // start and end: the buffer never runs out before the note limit does.
    static constexpr int kEventCapacity = kChannels * kKeys + 2 * kNotesPerBlock;
    static constexpr uint8_t kDefaultVelocity = 100;
    static constexpr int kAllInstruments = -1;

    MidiNoteSender();
    MidiNoteSender(const MidiNoteSender&) = delete;
    MidiNoteSender& operator=(const MidiNoteSender&) = delete;

    // The note's loudness as a MIDI velocity: the voice's peak level, the sum of its
    // four oscillator levels (capped at 1), mapped onto 1..127. A note without
    // oscillator level sounds only through its sample, whose gain is no part of the
    // note: it gets the default velocity.
    static uint8_t velocityOf(const float* sound);

    // A note handed to a channel; times count samples as the player does.
    void notePlayed(int instrument, int noteIndex, int64_t startSample, int32_t lengthSamples, uint8_t velocity);
    // Everything sounding of the instrument (or all) ends at `at`; notes not
    // started yet are forgotten.
    void stop(int64_t at, int instrument = kAllInstruments);
    // Everything sounding ends at `at`; notes not started yet keep their time.
    void release(int64_t at);

    // Starts and ends the notes due before start + frames and hands over every
    // event made since the last call, timed within the block that starts at start;
    // null when there is none. The record stays valid until the call after next.
    const vst::VstEvents* finishBlock(int64_t start, int32_t frames);
    // Like finishBlock, without starting or ending anything due.
    const vst::VstEvents* takeEvents(int64_t start, int32_t frames);

    int soundingCount() const;

private:
    struct Waiting {
        int64_t start;
        int64_t end;
        uint32_t order;
        uint8_t channel;
        uint8_t key;
        uint8_t velocity;
    };
    struct Pending {
        int64_t time;
        uint32_t order;
        uint8_t status;
        uint8_t key;
        uint8_t velocity;
    };
    struct EventRecord {
        int32_t numEvents;
        vst::VstIntPtr reserved;
        vst::VstEvent* events[kEventCapacity];
    };
    // The host reads the record as its VstEvents: the same head, a longer pointer array.
    static_assert(offsetof(EventRecord, events) == offsetof(vst::VstEvents, events));
    static constexpr int64_t kSilent = -1;

    void advanceTo(int64_t time);
    void startNote(const Waiting& note);
    void endNote(int channel, int key, int64_t at);
    void emit(int64_t time, uint8_t status, uint8_t key, uint8_t velocity);

    std::array<std::array<int64_t, kKeys>, kChannels> soundingUntil;  // kSilent: the key is free
    std::array<Waiting, kWaitingCapacity> waiting{};
    int waitingCount = 0;
    uint32_t handedOver = 0;
    std::array<Pending, kEventCapacity> pending{};
    int pendingCount = 0;
    int startedSinceSend = 0;
    std::array<std::array<vst::VstMidiEvent, kEventCapacity>, 2> midi{};
    std::array<EventRecord, 2> records{};
    int current = 0;
};
