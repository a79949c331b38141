// Turns the composer's decisions into notes on the channels, keeping the bar count
// in step with the host transport, and names the scale, rhythm and bar parameters.
#pragma once

#include <cstdint>
#include <vector>

class AudioEffectX;
class ChannelRack;
class NoteSource;

class Player {
public:
    // host: where the time information comes from.
    explicit Player(AudioEffectX* host);
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    void init(int globalCount, int instrumentCount, int paramsPerChannel, int pairStride, int scaleBase,
              int scaleSize, int rhythmBase, int rhythmSteps, int barCount, float* params,
              uint8_t* instrumentOn);
    void setComposer(NoteSource* source) { composer = source; }
    void setRack(ChannelRack* channels) { rack = channels; }

    // Lets the composer compose a new phrase from the current time information.
    void prefill();

    // Writes the name of a scale, rhythm or bar parameter into text (kNameSize bytes).
    void parameterName(int index, char* text) const;
    static constexpr int kNameSize = 24;

private:
    AudioEffectX* host;
    NoteSource* composer = nullptr;
    ChannelRack* rack = nullptr;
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
};
