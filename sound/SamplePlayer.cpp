/*
 * Plays a sample once, stepping a fractional position through its values and interpolating between
 * neighbours. setData leaves the player stopped, so start must follow it; setPitch sets the step
 * that nextValue and addTo share.
 */
#include "sound/SamplePlayer.h"

void SamplePlayer::setData(const SampleData* sample) {
    data = sample;
    frames = sample ? sample->frames() : 0;
    stop();
}

void SamplePlayer::start() {
    position = 0.0;
    counter = 0;
    // Without data frames is 0, so the player stays stopped.
    playing = frames > 0;
}

void SamplePlayer::stop() {
    playing = false;
    counter = 0;
    position = frames + 1.0;
}

void SamplePlayer::setPitch(float frequency, float rateScale) {
    increment = frequency * kStepPerHertz * pitchFactor * rateScale;
}

float SamplePlayer::nextValue() {
    const float* values = data->values();
    // Position 2.25 mixes 0.75 of values[2] with 0.25 of values[3].
    const auto i = static_cast<int32_t>(position);
    const auto f = static_cast<float>(position - i);
    const float value = ((1.0f - f) * values[i] + f * values[i + 1]) * gain;
    position += increment;
    // A negative or non-finite step (a strange stored pitch) ends the sample too.
    if (!(position >= 0.0 && position < frames)) {
        playing = false;
        counter = 0;
    } else {
        ++counter;
    }
    return value;
}

int32_t SamplePlayer::addTo(float* out, int32_t count) {
    if (!hasNext()) return 0;
    const float* values = data->values();
    double p = position;
    int32_t n = 0;
    while (n < count) {
        const auto i = static_cast<int32_t>(p);
        const auto f = static_cast<float>(p - i);
        out[n++] += ((1.0f - f) * values[i] + f * values[i + 1]) * gain;
        p += increment;
        // Tested before the next read, so i + 1 reaches at most frames, the extra value at the
        // end. The return value then counts only the frames added.
        if (!(p >= 0.0 && p < frames)) {
            playing = false;
            counter = 0;
            position = p;
            return n;
        }
    }
    counter += n;
    position = p;
    return n;
}
