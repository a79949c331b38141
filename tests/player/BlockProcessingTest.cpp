/*
 * Drives the whole effect the way a host does, events first and then a block, and checks into
 * which pieces the block is cut and which pieces start notes. BlockRig ties a fake host to an
 * effect whose rack is made of recording channels; tests change the host's time between blocks and
 * read the result from channel 0. In trigger mode the held keys decide whether anything plays,
 * otherwise the transport does. Piece and note records cover the latest block, while reset counts
 * add up over the life of the rig.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "PlayerRig.h"
#include "composer/Composer.h"
#include "editor/InstrumentEditor.h"
#include "plugin/InstrumentEffect.h"

namespace {

// A host whose transport the test drives; counts the player's time requests.
struct Host {
    // The callback ignores the effect it is given and finds its host here, so one rig can be in
    // use at a time.
    static Host* current;

    static vst::VstIntPtr callback(vst::AEffect*, int32_t opcode, int32_t, vst::VstIntPtr value, void*, float) {
        Host& host = *current;
        if (opcode == vst::audioMasterVersion) return 2400;
        if (opcode != vst::audioMasterGetTime) return 0;
        // Requests are told apart by their filter value, so a time request made with another value
        // is answered but not counted.
        if (value == 0xFFFF) ++host.playerRequests;
        return host.hasTime ? reinterpret_cast<vst::VstIntPtr>(&host.time) : 0;
    }

    bool hasTime = true;
    int playerRequests = 0;
    // One beat lasts 44100 * 60 / 999 = 2648.6 samples, and with one beat to the bar that is the
    // bar too; 1/32 of it is about 83 samples. The position stays 0 throughout, since no test
    // moves it.
    vst::VstTimeInfo time = [] {
        vst::VstTimeInfo t{};
        t.sampleRate = 44100.0;
        // One-beat bars at 999 bpm: 2648 samples a bar.
        t.tempo = 999.0;
        t.timeSigNumerator = 1;
        t.flags = vst::kVstTransportPlaying;
        return t;
    }();
};
Host* Host::current = nullptr;

vst::VstMidiEvent note(int status, int key, int velocity, int offset) {
    vst::VstMidiEvent e{};
    e.type = vst::kVstMidiType;
    e.byteSize = sizeof e;
    e.deltaFrames = offset;
    // midiData holds plain chars, so a status such as 0x90 turns negative where char is signed; a
    // reader has to go back to unsigned before comparing.
    e.midiData[0] = static_cast<char>(status);
    e.midiData[1] = static_cast<char>(key);
    e.midiData[2] = static_cast<char>(velocity);
    return e;
}

struct BlockRig {
    BlockRig() {
        // Set before the effect is built, because the callback dereferences it and the constructor
        // is already handed that callback.
        Host::current = &host;
        // The effect takes over the rack; channels keeps bare pointers into it, valid as long as
        // the effect lives.
        effect = std::make_unique<InstrumentEffect>(&Host::callback, recordingRack(channels));
        // Notes of 1/32 bar (83 samples) back to back: every playing piece of 83
        // samples or more schedules one.
        effect->setParameter(435 + 12, 0.0f);
        effect->setParameter(435 + 13, 1.0f);
        effect->setParameter(435 + 16, 0.5f);
    }
    ~BlockRig() { Host::current = nullptr; }

    // The parameter is inverted: 0 switches the trigger on, 1 switches it off.
    void midiTrigger(bool on) { effect->setParameter(1, on ? 0.0f : 1.0f); }

    // The events are held by value and die when this returns, before block() renders, so the
    // pointers handed over are good for the duration of processEvents and no longer.
    void send(std::vector<vst::VstMidiEvent> notes) {
        std::vector<vst::VstEvent*> list;
        for (auto& n : notes) list.push_back(reinterpret_cast<vst::VstEvent*>(&n));
        sendList(list);
    }

    // The host's event list: a count followed by as many pointers as it holds.
    void sendList(const std::vector<vst::VstEvent*>& list) {
        // The size is the header up to the pointer array, one pointer per event and two spare
        // ones: three events get five slots. The vector starts zeroed, so the spare slots are
        // null.
        std::vector<char> storage(offsetof(vst::VstEvents, events) + (list.size() + 2) * sizeof(vst::VstEvent*));
        auto* events = reinterpret_cast<vst::VstEvents*>(storage.data());
        events->numEvents = static_cast<int32_t>(list.size());
        // An empty vector may answer a null data(), which memcpy must not be given even for zero
        // bytes.
        if (!list.empty())
            std::memcpy(storage.data() + offsetof(vst::VstEvents, events), list.data(),
                        list.size() * sizeof(vst::VstEvent*));
        EXPECT_EQ(effect->processEvents(events), 1);
    }

    // Renders one block; answers the output samples.
    std::vector<float> block(int frames, bool replacing = true, float garbage = 0.0f) {
        // Eight outputs lie one after the other in one buffer. The garbage value lets a test tell
        // silence that was written from samples that were left alone.
        std::vector<float> buffer(static_cast<size_t>(frames) * 8, garbage);
        float* outputs[8];
        for (int j = 0; j < 8; ++j) outputs[j] = buffer.data() + static_cast<size_t>(j) * frames;
        // Cleared before rendering so that pieces() and played() speak of this block alone; resets
        // is left to add up.
        for (auto* channel : channels) channel->pieces.clear(), channel->notes.clear();
        if (replacing)
            effect->processReplacing(nullptr, outputs, frames);
        else
            effect->process(nullptr, outputs, frames);
        return buffer;
    }

    const std::vector<int32_t>& pieces() const { return channels[0]->pieces; }
    // Whether notes were scheduled while piece k was rendered.
    bool played(size_t k) const {
        // A note carries the number of pieces finished when it arrived, which is the index of the
        // piece it was scheduled for.
        for (const auto& n : channels[0]->notes)
            if (n.piece == k) return true;
        return false;
    }

    Host host;
    std::vector<RecordingChannel*> channels;
    std::unique_ptr<InstrumentEffect> effect;
};

}  // namespace

// With the trigger off neither the note-on at 10 nor the release at 20 may cut the block or stop
// it from playing.
TEST(BlockProcessing, MidiTriggerOffRendersEachBlockOnceWhateverArrives) {
    BlockRig rig;
    rig.midiTrigger(false);
    rig.send({note(0x90, 60, 100, 10), note(0x80, 60, 0, 20)});
    rig.block(256);
    EXPECT_EQ(rig.pieces(), std::vector<int32_t>{256});
    EXPECT_TRUE(rig.played(0));
}

// A cut falls at the offset of an event, and several events at one offset make one cut; offset 0
// makes none, as the piece before it would be empty. The first piece is expected to sound in the
// case of the note-on at 100, although the key comes at its end, and to stay silent in the
// velocity 0 case, where the release does. The transposition is the distance from key 60 folded
// into -5 to 6: key 67 is 7 up, so -5, while 66 stays 6. It outlives the release, as key 61 shows.
TEST(BlockProcessing, MidiTriggerCutsTheBlockAtDueEvents) {
    struct Case {
        const char* what;
        std::vector<vst::VstMidiEvent> notes;
        std::vector<int32_t> pieces;
        std::vector<bool> played;
        int transpose;
    } cases[] = {
        {"note-on at 100", {note(0x90, 67, 100, 100)}, {100, 156}, {true, true}, -5},
        {"note-on at 0", {note(0x90, 66, 100, 0)}, {256}, {true}, 6},
        {"three note-ons at 50",
         {note(0x90, 60, 100, 50), note(0x90, 62, 100, 50), note(0x90, 60, 100, 50)},
         {50, 206}, {true, true}, 0},
        {"velocity 0 is a note-off", {note(0x90, 61, 100, 0), note(0x90, 61, 0, 30)}, {30, 226}, {false, false}, 1},
        {"nothing held", {}, {256}, {false}, 0},
    };
    for (const Case& c : cases) {
        // A new rig per case, so that held keys and the transposition do not carry over.
        BlockRig rig;
        rig.midiTrigger(true);
        rig.send(c.notes);
        rig.block(256);
        EXPECT_EQ(rig.pieces(), c.pieces) << c.what;
        for (size_t k = 0; k < c.played.size(); ++k) EXPECT_EQ(rig.played(k), c.played[k]) << c.what << " " << k;
        EXPECT_EQ(rig.effect->getComposer()->transpose(), c.transpose) << c.what;
    }
}

TEST(BlockProcessing, ReleasingTheLastKeyStopsThePlayerOnce) {
    BlockRig rig;
    rig.midiTrigger(true);
    rig.send({note(0x90, 60, 100, 0), note(0x80, 60, 0, 40)});
    // Requests made while setting up or sending do not count.
    rig.host.playerRequests = 0;
    rig.block(256);
    // Two pieces, each asking for time, plus one reset at the release.
    EXPECT_EQ(rig.pieces(), (std::vector<int32_t>{40, 216}));
    EXPECT_EQ(rig.host.playerRequests, 3);
    EXPECT_EQ(rig.channels[0]->resets, 0);  // sounding notes ring out
    rig.host.playerRequests = 0;
    rig.block(256);
    // One piece, one request: the reset at the release is not repeated while no key is held.
    EXPECT_EQ(rig.host.playerRequests, 1);
}

TEST(BlockProcessing, TransportStopInTriggerModeDropsTheQueue) {
    BlockRig rig;
    rig.midiTrigger(true);
    rig.send({note(0x90, 60, 100, 0)});
    rig.block(64);
    // Offset 500 lies beyond the 64 frames rendered next, so the event has to wait in the queue
    // when the transport stops.
    rig.send({note(0x90, 62, 100, 500)});
    rig.host.time.flags = vst::kVstTransportChanged;
    rig.block(64);
    rig.host.time.flags = vst::kVstTransportPlaying;
    rig.block(1024);
    // Had the note survived, it would have cut this block at 500 - 64 = 436. Silence shows that
    // the held key 60 was forgotten as well.
    EXPECT_EQ(rig.pieces(), std::vector<int32_t>{1024});
    EXPECT_FALSE(rig.played(0));
}

TEST(BlockProcessing, StoppedTransportStartsNothingAndSilencesOnce) {
    BlockRig rig;
    rig.midiTrigger(false);
    rig.block(256);
    rig.host.time.flags = 0;
    rig.block(256);
    rig.block(256);
    // Two stopped blocks and a single reset: it belongs to the change from playing to stopped, not
    // to each stopped block.
    EXPECT_EQ(rig.channels[0]->resets, 1);
    EXPECT_EQ(rig.pieces(), std::vector<int32_t>{256});  // tails keep rendering
    EXPECT_FALSE(rig.played(0));
}

TEST(BlockProcessing, NoTimeInformationGivesSilenceAndOneMessage) {
    BlockRig rig;
    rig.host.hasTime = false;
    const auto first = rig.block(128, true, 0.5f);
    rig.block(128);
    // The buffer went in filled with 0.5, so zeros prove that the effect wrote the silence itself.
    // ASSERT ends the test at the first bad sample instead of reporting up to 1024 of them.
    for (float sample : first) ASSERT_EQ(sample, 0.0f);
    EXPECT_TRUE(rig.pieces().empty());
    EXPECT_EQ(rig.effect->getInstrumentEditor()->message(), "VST Host not compatible");
}

TEST(BlockProcessing, ProcessEventsIgnoresOtherEventsAndNullEntries) {
    BlockRig rig;
    rig.midiTrigger(true);
    vst::VstMidiSysexEvent sysex{};
    sysex.type = vst::kVstSysExType;
    vst::VstMidiEvent controller = note(0xB0, 64, 0, 10);
    vst::VstMidiEvent on = note(0x90, 64, 100, 20);
    rig.sendList({reinterpret_cast<vst::VstEvent*>(&sysex), nullptr, reinterpret_cast<vst::VstEvent*>(&controller),
                  reinterpret_cast<vst::VstEvent*>(&on)});
    rig.block(256);
    // The controller at 10 leaves no cut, otherwise the pieces would be 10, 10 and 236; the
    // note-on after the null entry is still reached.
    EXPECT_EQ(rig.pieces(), (std::vector<int32_t>{20, 236}));
}
