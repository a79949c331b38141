// Turns the composer's decisions into sound: per piece of an audio block it asks
// the composer, instrument by instrument, for every note that starts inside the
// piece, hands each to its channel with its sample offset, lets the channels
// render, and keeps its own bar count in step with the host's transport.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/vst/VstAbi.h"

class AudioEffectX;
class NoteSource;
class PlayedNoteListener;
class PlayerChannels;

class Player {
public:
    // A piece never schedules more notes than this per instrument, whatever the
    // composer answers; a channel holds far fewer pending notes anyway.
    static constexpr int kMaxNotesPerPiece = 256;

    // host: where the time information comes from; instrumentOn: one flag per
    // instrument, nonzero while it may start notes (read at every note).
    Player(AudioEffectX* host, int instrumentCount, const uint8_t* instrumentOn);
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    void setComposer(NoteSource* source) { composer = source; }
    void setChannels(PlayerChannels* driven) { channels = driven; }
    // Told of every note handed to a channel (none: nobody is told).
    void setNoteListener(PlayedNoteListener* listener) { noteListener = listener; }

    // Renders one piece into the eight outputs (already positioned at the piece).
    // Notes start only while play is true.
    void render(float** inputs, float** outputs, int32_t frames, bool play);
    // Forgets scheduled notes and restarts the bar count; resetChannels also
    // silences every voice.
    void reset(bool resetChannels);
    // Composes afresh from the next piece: what was scheduled ahead, however far,
    // is dropped, while sounding notes ring on. The bar count keeps running.
    void startAfresh();
    void syncToTransport(const vst::VstTimeInfo& time);
    void onTransportChange();
    void prefill();
    void recomposeBar(int instrument, int bar);

    // Samples rendered since construction: the clock of the note listener's times.
    int64_t samplesRendered() const { return renderedSamples; }
    int32_t currentBar() const { return barIndex; }
    double positionInBar() const { return barPosition; }
    double samplesPerBarNow() const { return barLength; }

private:
    const vst::VstTimeInfo* timeInfo() const;
    void scheduleNotes(const vst::VstTimeInfo& time, int32_t frames);

    AudioEffectX* host;
    NoteSource* composer = nullptr;
    PlayerChannels* channels = nullptr;
    PlayedNoteListener* noteListener = nullptr;
    int64_t renderedSamples = 0;  // since construction, for the note listener
    int instrumentCount;
    const uint8_t* instrumentOn;
    std::vector<float> pendingStart;
    std::vector<float> lastDuration;
    double barPosition = 0.0;
    double barLength = 44100.0;
    int32_t barIndex = 0;
    double lastPpq = -3.0;
    bool resyncPending = false;
    bool firstStart = true;
};
