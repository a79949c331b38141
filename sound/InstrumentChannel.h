// One instrument's complete sound chain: 24 voices started sample-accurately from
// pending notes, each voice's synthesizer, sample and filter, panned into the
// channel's chorus, then its reverb over the output pair.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class InstrumentChannel {
public:
    static constexpr int kParameterCount = 38;
    static constexpr int kNoteCount = 96;
    static constexpr int kLowestNoteOffset = -48;
    static constexpr int kSampleChoice = 31;
    static constexpr int kSlotCount = 4;

    InstrumentChannel();
    InstrumentChannel(const InstrumentChannel&) = delete;
    InstrumentChannel& operator=(const InstrumentChannel&) = delete;

    virtual int noteTableSize();
    virtual void setSampleRate(float rate);
    virtual void setTempo(float tempo);
    virtual int lowestNoteOffset();
    // The sample-setup record; the bytes stay valid until the next call.
    virtual void getSampleSetup(const uint8_t** data, int32_t* size);
    virtual void setSampleSetup(const uint8_t* data, int32_t size);
    virtual void noteOn(int32_t offset, const float* sound, float pitch, int32_t length);
    virtual void process(float** inputs, float** outputs, int32_t frames);
    virtual void setSampleFile(int slot, const char* path);
    virtual int sampleChoiceIndex();
    virtual void setDirectory(const char* path);
    virtual int getParameterCount();
    // True when the parameter acts on the whole channel at once (chorus, reverb, reserved).
    virtual bool setParameter(int index, float value);
    virtual void getParameterLabel(int index, char* text);
    virtual void getParameterDisplay(int index, char* text);
    // Writes at most kNameLength bytes including the terminating NUL.
    virtual void getParameterName(int index, char* text, float value);
    virtual const char* getSampleFile(int slot);
    virtual void reset();
    virtual ~InstrumentChannel();

    void setSampleEnabled(int enabled, int slot);
    int getSampleEnabled(int slot);
    void setSamplePitch(int slot, float value);
    float getSamplePitch(int slot);
    void setSampleGain(float value, int slot);
    float getSampleGain(int slot);
    int getSampleStatus(int slot);
    void setAcceptNotes(bool flag);
    // 30 for which = 0 (the pan pair), 24 for which = 1 (the first filter pair), else -1.
    int rangeIndex(int which);

    static constexpr int kNameLength = 24;

private:
    bool acceptNotes = true;
    std::string sampleFiles[kSlotCount];
};
