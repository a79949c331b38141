// One instrument's complete sound chain: 24 voices started sample-accurately from
// pending notes, each voice's synthesizer, sample and filter, panned into the
// channel's chorus, then its reverb over the output pair.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "sound/FilterLanes.h"
#include "sound/FilterSweep.h"
#include "sound/Reverb.h"
#include "sound/SampleData.h"
#include "sound/SampleSet.h"
#include "sound/SampleSetupRecord.h"
#include "sound/SoundParameter.h"
#include "sound/StereoChorus.h"
#include "sound/SynthVoice.h"
#include "sound/VoiceFilter.h"

class InstrumentChannel {
public:
    static constexpr int kParameterCount = soundParameter::kCount;
    static constexpr int kNoteCount = 96;
    // The note a normalized pitch plays; a pitch of 1.0 or beyond (or NaN) stays inside the table.
    static int noteIndexOf(float pitch) {
        const float scaled = 96.0f * pitch;
        return !(scaled > 0.0f) ? 0 : scaled < kNoteCount ? static_cast<int>(scaled) : kNoteCount - 1;
    }
    static constexpr int kLowestNoteOffset = -48;
    static constexpr int kSampleChoice = soundParameter::kSampleChoice;
    static constexpr int kSlotCount = 4;
    static constexpr int kVoiceCount = 24;
    static constexpr int kPendingCount = 24;
    static constexpr int kStatusFailed = 999;

    // Sample loading comes in two phases so that the audio thread never waits for a
    // file. prepare reads and decodes, holding no lock, on any thread but the audio
    // thread. apply only swaps pointers and
    // settings and is meant to run under the engine lock; it leaves the replaced data
    // in the prepared object, to be destroyed once the lock is released.
    struct PreparedSlot {
        int slot = -1;
        std::string path;
        std::unique_ptr<const SampleData> data;
    };
    struct PreparedSetup {
        SampleSetupRecord record;
        // No record (an empty setup) replaces the files only and keeps the settings.
        bool withSettings = false;
        // The record was for another number of slots: the channel keeps its setup.
        bool keep = false;
        std::array<std::unique_ptr<const SampleData>, kSlotCount> data;
    };

    InstrumentChannel();
    InstrumentChannel(const InstrumentChannel&) = delete;
    InstrumentChannel& operator=(const InstrumentChannel&) = delete;

    virtual int noteTableSize();
    virtual void setSampleRate(float rate);
    virtual int lowestNoteOffset();
    // The sample-setup record; the bytes stay valid until the next call.
    virtual void getSampleSetup(const uint8_t** data, int32_t* size);
    // Both phases at once, for callers that hold no lock.
    virtual void setSampleSetup(const uint8_t* data, int32_t size);
    virtual void noteOn(int32_t offset, const float* sound, float pitch, int32_t length);
    virtual void process(float** inputs, float** outputs, int32_t frames);
    // Both phases at once, for callers that hold no lock.
    virtual void setSampleFile(int slot, const char* path);
    virtual int sampleChoiceIndex();
    virtual void setDirectory(const char* path);
    // The folder whose sound/ holds samples missing at their stored paths.
    std::string sampleDirectory() const;
    virtual int getParameterCount();
    // True when the parameter acts on the whole channel at once (chorus, reverb, reserved).
    virtual bool setParameter(int index, float value);
    virtual void getParameterLabel(int index, char* text);
    virtual void getParameterDisplay(int index, char* text);
    // Writes at most kNameLength bytes including the terminating NUL.
    virtual void getParameterName(int index, char* text, float value);
    virtual const char* getSampleFile(int slot);
    virtual void reset();
    // Forgets the notes handed over that have not started; sounding voices ring on.
    void dropPending();
    virtual ~InstrumentChannel();

    // Null when the record is malformed; no data or size 0 gives an empty setup; a
    // well-formed record for another slot count prepares keeping the setup as it is.
    virtual std::optional<PreparedSetup> prepareSampleSetup(const uint8_t* data, int32_t size) const;
    virtual void applySampleSetup(PreparedSetup& prepared);
    // A slot outside 0..3 prepares nothing that apply would use.
    PreparedSlot prepareSampleFile(int slot, const char* path) const;
    void applySampleFile(PreparedSlot& prepared);

    // Slot operations take the slot first, then the value.
    void setSampleEnabled(int slot, int enabled);
    int getSampleEnabled(int slot);
    void setSamplePitch(int slot, float value);
    float getSamplePitch(int slot);
    void setSampleGain(int slot, float value);
    float getSampleGain(int slot);
    int getSampleStatus(int slot);
    void setAcceptNotes(bool flag);
    // Range index (twice the parameter) of the pan pair for which = 0, of the
    // resonance pair for which = 1, else -1.
    int rangeIndex(int which);

    static constexpr int kNameLength = 24;

    // Frequency in Hz of note n (0..95); note 48 is 441 Hz.
    float noteFrequency(int n) const { return noteTable[n]; }
    int activeVoiceCount() const { return activeCount; }
    // Voices summed and filtered side by side in SIMD lanes, at most `width` at once;
    // 1 renders them one by one, the plain reference the lanes must match. The chorus
    // and reverb take eight frames at once only at a width of 8, so 4 keeps the whole
    // channel to what a processor with SSE2 alone runs.
    void setLaneWidth(int width);
    const SynthVoice& voice(int v) const { return voices[v]; }

private:
    struct PendingNote {
        float sound[kParameterCount];
        int32_t countdown = -1;  // samples until the start; -1: slot free
        int32_t hold = 0;
        float pitch = 0.0f;
    };

    void startPending(PendingNote& note);
    void setupVoice(int v, const PendingNote& note);
    int allocateVoice();
    bool voiceFree(int v) const;
    // Frames rendered voice by voice at most at once; the voices' sums wait in bus.
    static constexpr int32_t kStretch = 512;
    // The notes due at this frame start; answers how many frames follow before the next is due.
    int32_t startDueNotes(int32_t most);
    // Every active voice over `frames` frames, one voice at a time, into the chorus and outputs.
    void renderStretch(float* outL, float* outR, int32_t frames);
    // Voice v's envelope over its oscillator sum in `in`, then its sample into it;
    // answers the first frame after which neither its synthesizer nor its sample
    // sounds (frames while one does). `playing`: a sample that is not on still plays.
    int32_t finishVoice(int v, const SynthVoice::Stretch& stretch, bool playing, float* in, int32_t frames);
    // Every active voice's cutoff sweep into its row of cutoffs.
    void renderSweeps(int count, int32_t frames);
    // Every active voice's filtered stretch into the bus; ended voices leave `active`.
    void mixVoices(int32_t frames);
    // Voice v's filtered stretch, prepared as the j-th, into the bus; answers the
    // frame at which the voice ended (frames while it goes on).
    int32_t mixVoice(int v, int j, int32_t frames);
    // mixVoice's choice of frames in lanes: the j-th voice's frames that stay out of
    // the bus set to -0 in its row, its quiet run and filter brought to where
    // mixVoice leaves them; answers the same frame. adds: some frame goes to the bus.
    int32_t leaveOutEnded(int v, int j, int32_t frames, bool& adds);
    void removeActive(int index);
    // Swaps path and data into the slot and hands the data to every voice's set.
    void installSlot(int slot, std::string& path, std::unique_ptr<const SampleData>& data);

    // The voice's sample part.
    bool samplePlaying(int v) const;
    float sampleValue(int v);
    void startSample(int v, float choice, float frequency);
    void fadeOutSample(int v, int32_t samples);
    int32_t sampleAge(int v) const;

    float noteTable[kNoteCount];
    SynthVoice voices[kVoiceCount];
    VoiceFilter filters[kVoiceCount];
    FilterSweep sweeps[kVoiceCount];
    SampleSet sampleSets[kVoiceCount];
    StereoChorus chorus;
    Reverb reverb;
    PendingNote pending[kPendingCount];
    int32_t pendingUsed = 0;  // slots with a countdown >= 0
    int32_t silentRun[kVoiceCount] = {};
    bool synthOn[kVoiceCount] = {};
    bool sampleOn[kVoiceCount] = {};
    int32_t active[kVoiceCount] = {};
    float busL[kStretch] = {}, busR[kStretch] = {};
    // Each active voice's stretch, in the order of `active`: its synthesizer and
    // sample, the cutoff sweep, the filtered sound, the frame from which it may end,
    // and, for one that may end in it, its filter as the stretch found it.
    float voiceIn[kVoiceCount][kStretch] = {}, cutoffs[kVoiceCount][kStretch] = {};
    float voiceOut[kVoiceCount][kStretch] = {};
    int32_t endFrom[kVoiceCount] = {};
    // Row j of cutoffs holds heldCutoff[j] in its first heldFrames[j] frames (0: unknown).
    float heldCutoff[kVoiceCount] = {};
    int32_t heldFrames[kVoiceCount] = {};
    VoiceFilter filterBefore[kVoiceCount];
    int laneWidth = FilterLanes::widest();
    int32_t activeCount = 0;
    bool acceptNotes = true;
    std::string sampleFiles[kSlotCount];
    // Shared by the 24 sets, which point into it.
    std::unique_ptr<const SampleData> slotData[kSlotCount];
    // Read by prepare outside the engine lock, so it keeps a lock of its own (never
    // taken on the audio thread).
    mutable std::mutex directoryMutex;
    std::string directory;
    std::vector<uint8_t> setupBlob;
};
