// Turns the composer's decisions into sound: per piece of an audio block it asks
// the composer, instrument by instrument, for every note that starts inside the
// piece, hands each to its channel with its sample offset, lets the channels
// render, and keeps its own bar count in step with the host's transport.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/vst/VstAbi.h"

class AudioEffectX;
class ChannelRack;
class NoteSource;
class PlayedNoteLog;

class Player {
public:
    // A piece never schedules more notes than this per instrument, whatever the
    // composer answers; a channel holds far fewer pending notes anyway.
    static constexpr int kMaxNotesPerPiece = 256;

    // host: where the time information comes from.
    explicit Player(AudioEffectX* host);
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    void init(int globalCount, int instrumentCount, int paramsPerChannel, int pairStride, int scaleBase,
              int scaleSize, int rhythmBase, int rhythmSteps, int barCount, float* params,
              uint8_t* instrumentOn);
    void setComposer(NoteSource* source) { composer = source; }
    void setRack(ChannelRack* channels) { rack = channels; }
    // Where every note handed to a channel is also written down (none: not kept).
    void setNoteLog(PlayedNoteLog* log) { noteLog = log; }

    // Renders one piece into the eight outputs (already positioned at the piece).
    // Notes start only while play is true.
    void render(float** inputs, float** outputs, int32_t frames, bool play);
    // Forgets scheduled notes and restarts the bar count; resetChannels also
    // silences every voice.
    void reset(bool resetChannels);
    void syncToTransport(const vst::VstTimeInfo& time);
    void onTransportChange();
    void prefill();
    void recomposeBar(int instrument, int bar);
    // Writes the name of a scale, rhythm or bar parameter into text (kNameSize bytes).
    void parameterName(int index, char* text) const;
    static constexpr int kNameSize = 24;

    int32_t currentBar() const { return barIndex; }
    double positionInBar() const { return barPosition; }
    double samplesPerBarNow() const { return barLength; }

private:
    const vst::VstTimeInfo* timeInfo() const;
    void scheduleNotes(const vst::VstTimeInfo& time, int32_t frames);

    AudioEffectX* host;
    NoteSource* composer = nullptr;
    ChannelRack* rack = nullptr;
    PlayedNoteLog* noteLog = nullptr;
    int64_t renderedSamples = 0;  // since construction, for the note log
    int globalCount = 0;
    int instrumentCount = 0;
    int paramsPerChannel = 0;
    int pairStride = 0;
    int scaleBase = 0;
    int scaleSize = 0;
    int rhythmBase = 0;
    int rhythmSteps = 0;
    int barCount = 0;
    float* params = nullptr;
    uint8_t* instrumentOn = nullptr;
    std::vector<float> pendingStart;
    std::vector<float> lastDuration;
    double barPosition = 0.0;
    double barLength = 44100.0;
    int32_t barIndex = 0;
    double lastPpq = -3.0;
    bool resyncPending = false;
    bool firstStart = true;
};
