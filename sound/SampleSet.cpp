/*
 * Routes a voice's playback to one of its sample players. choose sets the current slot, and start,
 * setPitch, fadeOut and the reading methods then act on that slot, so choose has to come first for
 * each note. Slot settings go straight to the players and ignore an index out of range. A running
 * fade is state of the set, applied on top of the player's own output.
 */
#include "sound/SampleSet.h"

#include <algorithm>
#include <cmath>

void SampleSet::setData(int slot, const SampleData* data) {
    if (isSlot(slot)) players[slot].setData(data);
}

void SampleSet::setEnabled(int slot, bool on) {
    if (isSlot(slot)) enabled[slot] = on;
}

bool SampleSet::isEnabled(int slot) const { return isSlot(slot) && enabled[slot]; }

void SampleSet::setPitchFactor(int slot, float factor) {
    if (isSlot(slot)) players[slot].setPitchFactor(factor);
}

float SampleSet::getPitchFactor(int slot) const {
    return isSlot(slot) ? players[slot].getPitchFactor() : 1.0f;
}

void SampleSet::setGain(int slot, float gain) {
    if (isSlot(slot)) players[slot].setGain(gain);
}

float SampleSet::getGain(int slot) const { return isSlot(slot) ? players[slot].getGain() : 1.0f; }

void SampleSet::setSampleRate(float rate) {
    // A rate that is no positive finite number keeps the previous scale. A new one, such as 0.5
    // for 88200 Hz, reaches the player at the next setPitch.
    if (std::isfinite(rate) && rate > 0.0f) rateScale = 44100.0f / rate;
}

void SampleSet::choose(float value) {
    int available[kSlotCount];
    int count = 0;
    for (int slot = 0; slot < kSlotCount; ++slot)
        if (enabled[slot] && players[slot].getData() != nullptr) available[count++] = slot;
    if (count == 0) {
        // With -1, start and setPitch do nothing and nextValue gives 0.
        current = -1;
        return;
    }
    // Written so that a value below 0 or NaN picks the first slot instead of indexing outside.
    const float scaled = count * value;
    // With three slots, 0.5 scales to 1.5 and picks index 1; a value of 1 scales to 3 and is held
    // at index 2.
    const int pick = scaled > 0.0f ? static_cast<int>(std::min(scaled, count - 1.0f)) : 0;
    current = available[pick];
}

void SampleSet::start() {
    // Without this, a set reused after a fade would go on fading in its new note.
    fading = false;
    if (current >= 0 && enabled[current]) players[current].start();
}

void SampleSet::setPitch(float frequency) {
    if (current >= 0) players[current].setPitch(frequency, rateScale);
}

void SampleSet::fadeOut(int32_t samples) {
    if (samples <= 0) {
        if (current >= 0) players[current].stop();
        return;
    }
    fading = true;
    fadeLeft = samples;
    fadeLevel = 1.0f;
    // For 4 samples the levels are 1, 0.75, 0.5 and 0.25; nextValue stops the player right after
    // the fourth.
    fadeStep = 1.0f / static_cast<float>(samples);
}

bool SampleSet::isPlaying() const {
    return std::any_of(std::begin(players), std::end(players),
                       [](const SamplePlayer& p) { return p.isPlaying(); });
}

int32_t SampleSet::age() const { return current >= 0 ? players[current].getCounter() : 0; }

float SampleSet::nextValue() {
    if (current < 0) return 0.0f;
    SamplePlayer& player = players[current];
    if (!player.hasNext()) return 0.0f;
    const float value = player.nextValue();
    if (!fading) return value;
    const float faded = fadeLevel * value;
    fadeLevel -= fadeStep;
    if (--fadeLeft == 0) player.stop();
    return faded;
}

int32_t SampleSet::addTo(float* out, int32_t frames) {
    int32_t played = 0;
    if (current >= 0) {
        // A fade changes the level at each sample, so it has to go through nextValue; otherwise
        // the player adds the whole stretch itself.
        if (fading) {
            while (played < frames && players[current].hasNext()) out[played++] += nextValue();
        } else {
            played = players[current].addTo(out, frames);
        }
    }
    // Once silent a set stays so: nextValue adds zeros and changes nothing.
    if (isPlaying()) return frames;
    // The index of the last frame added: 100 values give 99, and none gives 0.
    return played > 0 ? played - 1 : 0;
}
