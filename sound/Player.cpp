/*
 * Advances playback piece by piece: reads the host's time record, realigns its own bar count if
 * needed, asks the composer for notes, hands them to the channels and the listener, then lets the
 * channels render. Bar count and sample clock advance after rendering, so offsets count from the
 * piece's first sample. Transport changes come in separately and may reset all of this.
 */
#include "sound/Player.h"

#include <cmath>

#include "composer/HostTiming.h"
#include "composer/NoteSource.h"
#include "platform/vst/AudioEffectX.h"
#include "sound/InstrumentChannel.h"
#include "sound/PlayedNoteListener.h"
#include "sound/PlayerChannels.h"

namespace {

constexpr int32_t kAllTimeFields = 0xFFFF;

// Truncates toward zero, saturating where a float would not fit a sample count.
int32_t toSamples(double value) {
    // The largest float below 2^31 (2^31 - 128); converting a value outside int32_t's range would
    // be undefined.
    constexpr double kLimit = 2147483520.0;
    return static_cast<int32_t>(value > kLimit ? kLimit : value < -kLimit ? -kLimit : value);
}

}  // namespace

// The flags are not copied, so they must outlive the player. A negative count becomes 0, as the
// vectors could not be sized by it.
Player::Player(AudioEffectX* host, int instruments, const uint8_t* onFlags)
    : host(host),
      instrumentCount(instruments > 0 ? instruments : 0),
      instrumentOn(onFlags),
      pendingStart(instrumentCount, -1.0f),
      lastDuration(instrumentCount, 0.0f) {}

const vst::VstTimeInfo* Player::timeInfo() const {
    return host ? host->getTimeInfo(kAllTimeFields) : nullptr;
}

void Player::render(float** inputs, float** outputs, int32_t frames, bool play) {
    const vst::VstTimeInfo* info = timeInfo();
    if (!info) return;
    // Hosts may share one record between plug-ins: work on a copy.
    const vst::VstTimeInfo time = *info;
    const bool usable = hostTiming::isUsable(time);
    if (play && usable) {
        // A position behind the last piece's means the host looped or rewound.
        if (time.ppqPos < lastPpq || resyncPending) syncToTransport(time);
        lastPpq = time.ppqPos;
    } else {
        resyncPending = true;
    }
    if (play && usable && !pendingStart.empty() && channels && composer) {
        channels->setSampleRate(static_cast<float>(time.sampleRate));
        scheduleNotes(time, frames);
    }
    // Runs even when no notes may start, so that sounding voices ring out.
    if (channels) channels->process(inputs, outputs, frames);
    renderedSamples += frames;
    barPosition += frames;
    if (barPosition > barLength) {
        barPosition -= barLength;
        ++barIndex;
    }
}

void Player::scheduleNotes(const vst::VstTimeInfo& time, int32_t frames) {
    const float pieceLength = static_cast<float>(frames);
    for (int i = 0; i < instrumentCount; ++i) {
        float& start = pendingStart[i];
        // The limit ends the loop even if the composer keeps answering the same start.
        for (int notes = 0; start < pieceLength && notes < kMaxNotesPerPiece; ++notes) {
            if (!instrumentOn[i]) break;
            if (start == -1.0f) start = 0.0f;
            start = composer->nextNoteStart(barIndex, time, barPosition, start, lastDuration[i], i);
            if (!(start >= 0.0f)) {
                // NaN compares false with everything, so if kept it would stop this instrument
                // from ever being asked again.
                if (std::isnan(start)) start = -1.0f;
                break;
            }
            const float duration = composer->noteDuration(i);
            // The duration is a fraction of a bar: 0.25 of an 88200-sample bar gives 22050
            // samples.
            const int32_t length = toSamples(composer->samplesPerBar() * duration);
            const float pitch = composer->notePitch(i);
            const float* sound = composer->noteSound(i);
            // A start beyond the piece is handed over now; the channel counts it down.
            channels->noteOn(i, toSamples(start), sound, pitch, length);
            if (noteListener)
                noteListener->notePlayed(i, InstrumentChannel::noteIndexOf(pitch), renderedSamples + toSamples(start),
                                         length, sound);
            lastDuration[i] = duration;
        }
        // Makes the start relative to the next piece: with 512 frames, a start of 700 becomes 188.
        start -= pieceLength;
    }
}

void Player::syncToTransport(const vst::VstTimeInfo& time) {
    double sixteenths = time.ppqPos * 4.0;
    // A position just short of a sixteenth counts as that sixteenth: in 4/4, 7.99 quarters are
    // 31.96 sixteenths, taken as 32, so bar 2 begins instead of bar 1 ending.
    if (sixteenths - std::floor(sixteenths) > 0.95) sixteenths = std::ceil(sixteenths);
    const double bars = sixteenths * 0.25 / time.timeSigNumerator;
    barPosition = std::ceil((bars - std::floor(bars)) * hostTiming::samplesPerBar(time));
    barIndex = static_cast<int32_t>(bars);
    resyncPending = false;
}

void Player::reset(bool resetChannels) {
    for (float& start : pendingStart) start = -1.0f;
    if (composer) composer->restart();
    if (resetChannels && channels) channels->reset();
    if (noteListener) noteListener->scheduleReset(renderedSamples);
    barPosition = 0.0;
    const vst::VstTimeInfo* info = timeInfo();
    if (!info) return;
    const vst::VstTimeInfo time = *info;
    // Set before the usability check, so that an unusable record leaves the alignment to a later
    // render; syncToTransport clears it.
    resyncPending = true;
    if (!hostTiming::isUsable(time)) return;
    barLength = hostTiming::samplesPerBar(time);
    // Reseeds once only, at the first reset with both usable time and a composer.
    if (firstStart && composer) {
        composer->reseed();
        firstStart = false;
    }
    syncToTransport(time);
}

void Player::startAfresh() {
    for (float& start : pendingStart) start = -1.0f;
    if (composer) composer->restart();
    if (channels) channels->dropPending();
}

void Player::onTransportChange() {
    const vst::VstTimeInfo* info = timeInfo();
    if (!info) return;
    const vst::VstTimeInfo time = *info;
    if (hostTiming::isUsable(time)) barLength = hostTiming::samplesPerBar(time);
    const bool playing = (time.flags & vst::kVstTransportPlaying) != 0;
    const bool changed = (time.flags & vst::kVstTransportChanged) != 0;
    // While playing without the changed flag, only the bar length is refreshed and scheduled notes
    // stay.
    if (!playing || changed) reset(true);
}

void Player::prefill() {
    const vst::VstTimeInfo* info = timeInfo();
    if (info && composer) composer->composePhrase(*info);
}

void Player::recomposeBar(int instrument, int bar) {
    const vst::VstTimeInfo* info = timeInfo();
    if (info && composer) composer->recomposePhraseBar(instrument, bar, *info);
}
