// A player wired to a host whose time information the test controls, a composer
// that answers from a script and records what it was asked, and a rack whose
// channels record the notes, pieces and resets they receive.
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "composer/NoteSource.h"
#include "platform/vst/AudioEffectX.h"
#include "plugin/ChannelRack.h"
#include "sound/Player.h"

// Effect and host in one: the callback gets the effect's own structure and finds this object
// through its user field. That field is set once the base constructor is done, which is why the
// callback tests the opcode first and reads the object for time requests alone.
struct TimeHost : AudioEffectX {
    TimeHost() : AudioEffectX(&TimeHost::callback, 1, 0) { cEffect.user = this; }

    static vst::VstIntPtr callback(vst::AEffect* effect, int32_t opcode, int32_t, vst::VstIntPtr, void*, float) {
        auto* self = static_cast<TimeHost*>(effect->user);
        if (opcode != vst::audioMasterGetTime || !self->hasTime) return 0;
        return reinterpret_cast<vst::VstIntPtr>(&self->time);
    }

    bool hasTime = true;
    // At 120 bpm a beat is 22050 samples and a bar of four beats 88200, the numbers the player
    // tests reckon with.
    vst::VstTimeInfo time = [] {
        vst::VstTimeInfo t{};
        t.sampleRate = 44100.0;
        t.tempo = 120.0;
        t.timeSigNumerator = 4;
        t.timeSigDenominator = 4;
        t.flags = vst::kVstTransportPlaying;
        return t;
    }();
};

// Each ask takes the next start from the front of that instrument's script; an empty script
// answers -1, meaning no further note. Tests refill starts between pieces.
struct ScriptedComposer : NoteSource {
    ScriptedComposer() : NoteSource(4) {}

    struct Ask {
        int bar;
        double posInBar;
        float previousStart;
        int instrument;
    };

    float nextNoteStart(int bar, vst::VstTimeInfo, double posInBar, float previousStart, float,
                        int instrument) override {
        // Recorded before the script is looked at, so an ask that gets no note counts too.
        asks.push_back({bar, posInBar, previousStart, instrument});
        auto& script = starts[instrument];
        if (script.empty()) return -1.0f;
        const float start = script.front();
        script.pop_front();
        return start;
    }
    float* noteSound(int) override { return sound.data(); }
    // A quarter of the 88200 samples below: each note lasts 22050.
    float noteDuration(int) override { return 0.25f; }
    // A little above 48/96, so that scaling by 96 and cutting off the fraction gives 48 without
    // hanging on float rounding.
    float notePitch(int) override { return 48.1f / 96.0f; }
    // Fixed, whatever tempo a test gives the host; it agrees with the time TimeHost starts with.
    double samplesPerBar() override { return 88200.0; }
    void restart() override { ++restarts; }
    bool wasInterrupted() override { return false; }
    void reseed() override { ++reseeds; }
    void composePhrase(vst::VstTimeInfo) override {}
    void recomposePhraseBar(int, int, vst::VstTimeInfo) override {}

    std::deque<float> starts[4];
    std::vector<Ask> asks;
    std::vector<float> sound = std::vector<float>(38, 0.0f);
    int restarts = 0;
    int reseeds = 0;
};

struct RecordingChannel : InstrumentChannel {
    struct Note {
        int32_t offset;
        int32_t length;
        size_t piece;  // the piece being scheduled when the note arrived
    };
    void noteOn(int32_t offset, const float*, float, int32_t length) override {
        // Notes arrive before their piece is rendered and process() adds to pieces afterwards, so
        // the count at this moment is the index of the coming piece.
        notes.push_back({offset, length, pieces.size()});
    }
    // Notes down the length and leaves the output buffers untouched.
    void process(float**, float**, int32_t frames) override { pieces.push_back(frames); }
    void reset() override { ++resets; }

    std::vector<Note> notes;
    std::vector<int32_t> pieces;
    int resets = 0;
};

// The rack owns the channels; the caller's list gets bare pointers, appended in channel order,
// which hold as long as the rack does.
inline std::unique_ptr<ChannelRack> recordingRack(std::vector<RecordingChannel*>& channels) {
    std::vector<std::unique_ptr<InstrumentChannel>> made;
    for (int c = 0; c < 4; ++c) {
        auto channel = std::make_unique<RecordingChannel>();
        channels.push_back(channel.get());
        made.push_back(std::move(channel));
    }
    return std::make_unique<ChannelRack>(std::move(made), 3, 2);
}

// The player is declared last because it is given pointers to the members above it: it is built
// after them and destroyed before them. It also shares instrumentOn, so a test can switch an
// instrument by writing to the array. Instrument 0 alone starts switched on, which is why the
// tests look at its script.
struct PlayerRig {
    PlayerRig() : player(&host, 4, instrumentOn) {
        rack = recordingRack(channels);
        instrumentOn[0] = 1;
        player.setComposer(&composer);
        player.setChannels(rack.get());
    }

    void render(int frames, bool play = true) {
        // The audio is thrown away; what counts is what the channels recorded.
        std::vector<float> buffer(static_cast<size_t>(frames) * 8);
        float* outputs[8];
        for (int j = 0; j < 8; ++j) outputs[j] = buffer.data() + static_cast<size_t>(j) * frames;
        player.render(nullptr, outputs, frames, play);
    }

    TimeHost host;
    ScriptedComposer composer;
    uint8_t instrumentOn[4] = {0, 0, 0, 0};
    std::unique_ptr<ChannelRack> rack;
    std::vector<RecordingChannel*> channels;
    Player player;
};
