// The synthesizer half of a channel voice: four band-limited wavetable oscillators
// mixed with per-note levels under the voice's envelope.
#pragma once

#include <cstdint>

#include "sound/Envelope.h"
#include "sound/WaveOscillator.h"
#include "sound/Wavetables.h"

class SynthVoice : public Envelope {
public:
    SynthVoice();

    void setSampleRate(int32_t rate);
    // Chooses the band of f and tunes that band's oscillators to it.
    void setFrequency(float f);
    void setLevels(float sin, float saw, float tri, float sqr);
    void setupEnvelope(float attackMs, float decayMs, float sustain, float holdSamples,
                       float releaseMs);
    void start();
    void reset();
    float nextSample();
    // nextSample over a stretch; answers the index of the frame after which the voice
    // was off (frames while it sounds on).
    int32_t render(float* out, int32_t frames);

    // render in three steps, so that the middle one can run for several voices at
    // once: the oscillators that sound and their phases at the stretch's start; their
    // sum (0 plus each in turn) over the stretch; the envelope over that sum.
    struct Stretch {
        WaveOscillator* oscillators[Wavetables::kWaves];
        double phases[Wavetables::kWaves];
        int count = 0;
        // The band and, in rising order, the wave of each sounding oscillator.
        int band = 0;
        int waves[Wavetables::kWaves];
        // Whether the envelope holds one level over the whole stretch, and that level:
        // whoever makes the sum may scale it by the level there and set scaled, so that
        // endStretch only counts the frames.
        bool held = false;
        float level = 0.0f;
        bool scaled = false;
    };
    void beginStretch(Stretch& stretch, int32_t frames);
    static void sum(const Stretch& stretch, float* out, int32_t frames);
    int32_t endStretch(const Stretch& stretch, float* out, int32_t frames);

    int getBand() const { return band; }
    float getLevelSum() const { return levelSum; }
    float getAmplitude(int wave) const { return oscillators[band][wave].amplitude; }

    float pan = 0.0f;

private:
    void bindOscillators();

    float bandBase[Wavetables::kBands];
    float bandLimit[Wavetables::kBands];
    WaveOscillator oscillators[Wavetables::kBands][Wavetables::kWaves];
    int32_t band = 2;
    float levels[Wavetables::kWaves] = {};
    float levelSum = 0.0f;
    float output = 0.0f;
};
