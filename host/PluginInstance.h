// One plug-in instance as a host sees it: created through the library's entry
// point, driven through its dispatcher and process calls, and answered through
// the host callback, whose answers the caller sets and whose requests it can read.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/PluginLibrary.h"
#include "platform/vst/VstAbi.h"

namespace host {

struct HostSettings {
    vst::VstIntPtr version = 2400;  // 0 plays a host the plug-in must refuse
    double sampleRate = 44100.0;
    int32_t blockSize = 512;
    std::string directory;          // empty: the host knows no directory
    vst::VstIntPtr midiAnswer = 1;  // to audioMasterProcessEvents; 0 plays a host that takes no MIDI
};

struct AutomateMessage {
    int32_t index;
    float value;
};

class PluginInstance {
public:
    // Null when the entry point gives no instance.
    static std::unique_ptr<PluginInstance> create(const PluginLibrary& library, HostSettings settings = {});
    PluginInstance(const PluginInstance&) = delete;
    PluginInstance& operator=(const PluginInstance&) = delete;
    // Closes the instance unless close() already did.
    ~PluginInstance();

    vst::AEffect* effect() const { return aeffect; }
    vst::VstIntPtr dispatch(int32_t opcode, int32_t index = 0, vst::VstIntPtr value = 0, void* ptr = nullptr,
                            float opt = 0.0f);

    // Typed dispatcher calls.
    void open();
    void close();
    void setSampleRate(float rate);
    void setBlockSize(int32_t frames);
    void setActive(bool on);
    std::string effectName();
    std::string vendorString();
    std::string productString();
    int32_t vendorVersion();
    int32_t vstVersion();
    int32_t category();
    int32_t canDo(const std::string& what);
    std::optional<vst::VstPinProperties> outputProperties(int32_t pin);
    std::string parameterName(int32_t index);
    std::string parameterDisplay(int32_t index);
    std::string parameterLabel(int32_t index);
    std::string programName();
    void setProgramName(const std::string& name);
    int32_t program();
    void setProgram(int32_t program);
    bool canBeAutomated(int32_t index);
    vst::VstIntPtr vendorSpecific(int32_t index, vst::VstIntPtr value, void* ptr = nullptr, float opt = 0.0f);
    int32_t processEvents(vst::VstEvents* events);

    void setParameter(int32_t index, float value);
    float getParameter(int32_t index);
    void processReplacing(float** inputs, float** outputs, int32_t frames);
    void process(float** inputs, float** outputs, int32_t frames);

    // Host side: what the plug-in asked for, and what the host answers.
    const std::vector<AutomateMessage>& automation() const { return automated; }
    void clearAutomation() { automated.clear(); }
    // The record audioMasterGetTime answers; null answers that there is none.
    void setTimeInfo(const vst::VstTimeInfo* info);
    vst::VstTimeInfo& timeInfo() { return time; }
    // Counted, not kept: a host asks once a block, for as long as it renders.
    uint64_t timeRequests() const { return timeAsks; }
    vst::VstIntPtr lastTimeRequestMask() const { return lastTimeMask; }
    int wantMidiRequests() const { return wantMidi; }
    // The MIDI events the plug-in sent (audioMasterProcessEvents), copied in the
    // order received, and the last record it handed over (valid while the plug-in
    // keeps it).
    const std::vector<vst::VstMidiEvent>& sentMidi() const { return midiSent; }
    void clearSentMidi() { midiSent.clear(); }
    const vst::VstEvents* lastSentRecord() const { return lastMidiRecord; }
    int directoryRequests() const { return directoryAsks; }
    HostSettings& settings() { return hostSettings; }

private:
    explicit PluginInstance(HostSettings settings);
    static vst::VstIntPtr VST_CALL callback(vst::AEffect* effect, int32_t opcode, int32_t index, vst::VstIntPtr value,
                                   void* ptr, float opt);
    vst::VstIntPtr answer(int32_t opcode, int32_t index, vst::VstIntPtr value, void* ptr, float opt);
    std::string text(int32_t opcode, int32_t index = 0);
    void receiveMidi(const vst::VstEvents* events);

    HostSettings hostSettings;
    vst::AEffect* aeffect = nullptr;
    std::vector<AutomateMessage> automated;
    vst::VstTimeInfo time{};
    bool timeAvailable = false;
    uint64_t timeAsks = 0;
    vst::VstIntPtr lastTimeMask = 0;
    int wantMidi = 0;
    static constexpr size_t kMidiRoom = 4096;
    std::vector<vst::VstMidiEvent> midiSent;
    const vst::VstEvents* lastMidiRecord = nullptr;
    int directoryAsks = 0;
};

}  // namespace host
