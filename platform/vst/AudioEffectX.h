// The extended (2.x) effect base: events, pin properties, names, canDo, category,
// vendor calls, and the host facilities time info, MIDI wish and directory.
#pragma once

#include "platform/vst/AudioEffect.h"

class AudioEffectX : public AudioEffect {
public:
    static constexpr int kPinLabelSize = 64;
    static constexpr int32_t kVstVersion = 2300;

    AudioEffectX(vst::HostCallback host, int32_t numPrograms, int32_t numParams);

    vst::VstIntPtr dispatcher(int32_t opcode, int32_t index, vst::VstIntPtr value, void* ptr,
                              float opt) override;

    virtual int32_t processEvents(vst::VstEvents*) { return 0; }
    virtual bool canParameterBeAutomated(int32_t) { return true; }
    virtual bool getInputProperties(int32_t, vst::VstPinProperties*) { return false; }
    virtual bool getOutputProperties(int32_t, vst::VstPinProperties*) { return false; }
    virtual int32_t getPlugCategory();
    // Texts are written into buffers of kEffectNameSize or kVendorTextSize.
    virtual bool getEffectName(char*) { return false; }
    virtual bool getVendorString(char*) { return false; }
    virtual bool getProductString(char*) { return false; }
    virtual int32_t getVendorVersion() { return 0; }
    virtual vst::VstIntPtr vendorSpecific(int32_t, vst::VstIntPtr, void*, float) { return 0; }
    // 1 yes, -1 no, 0 don't know; text is never null.
    virtual int32_t canDo(const char*) { return 0; }
    virtual int32_t getVstVersion() { return kVstVersion; }

    void isSynth(bool state = true) { setFlag(vst::effFlagsIsSynth, state); }
    // The host's time information for the fields in filter, or null when it has none.
    vst::VstTimeInfo* getTimeInfo(int32_t filter);
    void wantEvents(int32_t filter = 1);
    // The plug-in's folder as the host reports it, or null.
    const char* getDirectory();
};
