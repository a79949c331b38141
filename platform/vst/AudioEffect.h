// Our base of a VST 2.x effect: owns the AEffect record the host sees, routes the
// basic dispatcher opcodes to virtual operations and talks to the host callback.
// Every text handed to the host goes through a bounded buffer of the size named
// below, because the interface never tells the plug-in how large the host's is.
#pragma once

#include <cstdint>

#include "platform/vst/VstAbi.h"

class AEffEditor;

class AudioEffect {
public:
    // Buffer sizes for texts copied into host buffers, terminating NUL included.
    static constexpr int kParamTextSize = 24;
    static constexpr int kProgramNameSize = 24;
    static constexpr int kEffectNameSize = 32;
    static constexpr int kVendorTextSize = 64;

    AudioEffect(vst::HostCallback host, int32_t numPrograms, int32_t numParams);
    AudioEffect(const AudioEffect&) = delete;
    AudioEffect& operator=(const AudioEffect&) = delete;
    virtual ~AudioEffect();

    vst::AEffect* getAeffect() { return &cEffect; }
    AEffEditor* getEditor() const { return editor; }

    virtual vst::VstIntPtr dispatcher(int32_t opcode, int32_t index, vst::VstIntPtr value, void* ptr,
                                      float opt);

    virtual void open() {}
    virtual void close() {}
    virtual void suspend() {}
    virtual void resume() {}
    virtual void setSampleRate(float rate) { sampleRate = rate; }
    virtual void setBlockSize(int32_t size) { blockSize = size; }
    virtual float getVu() { return 0.0f; }

    virtual void setProgram(int32_t program) { curProgram = program; }
    virtual int32_t getProgram() { return curProgram; }
    // Texts are written into buffers of the sizes above.
    virtual void setProgramName(const char*) {}
    virtual void getProgramName(char* name) { name[0] = '\0'; }
    virtual void getParameterLabel(int32_t, char* text) { text[0] = '\0'; }
    virtual void getParameterDisplay(int32_t, char* text) { text[0] = '\0'; }
    virtual void getParameterName(int32_t, char* text) { text[0] = '\0'; }

    virtual void setParameter(int32_t, float) {}
    virtual float getParameter(int32_t) { return 0.0f; }
    // Reports a change made in the plug-in (its editor) to the host after applying it.
    virtual void setParameterAutomated(int32_t index, float value);

    // isPreset: the host asks for one program, else the whole bank.
    virtual int32_t getChunk(void** data, bool isPreset);
    virtual int32_t setChunk(void*, int32_t, bool) { return 0; }

    virtual void process(float**, float**, int32_t) {}
    virtual void processReplacing(float**, float**, int32_t) {}

    // Descriptor setters.
    void setUniqueID(int32_t id) { cEffect.uniqueID = id; }
    void setNumInputs(int32_t count) { cEffect.numInputs = count; }
    void setNumOutputs(int32_t count) { cEffect.numOutputs = count; }
    void canProcessReplacing(bool state = true) { setFlag(vst::effFlagsCanReplacing, state); }
    void programsAreChunks(bool state = true) { setFlag(vst::effFlagsProgramChunks, state); }
    void hasVu(bool state = true) { setFlag(vst::effFlagsHasVu, state); }
    void hasClip(bool state = true) { setFlag(vst::effFlagsHasClip, state); }
    void setInitialDelay(int32_t delay) { cEffect.initialDelay = delay; }
    // Takes ownership; the has-editor flag is set only for an editor that can make a window.
    void setEditor(AEffEditor* newEditor);

    float getSampleRate() const { return sampleRate; }
    int32_t getBlockSize() const { return blockSize; }

protected:
    vst::VstIntPtr callHost(int32_t opcode, int32_t index = 0, vst::VstIntPtr value = 0,
                            void* ptr = nullptr, float opt = 0.0f);
    void setFlag(int32_t flag, bool state);

    vst::HostCallback audioMaster;
    AEffEditor* editor = nullptr;
    float sampleRate = 44100.0f;
    int32_t blockSize = 1024;
    int32_t numPrograms;
    int32_t numParams;
    int32_t curProgram = 0;
    vst::AEffect cEffect;

private:
    vst::VstIntPtr dispatchEditor(int32_t opcode, void* ptr);
};
