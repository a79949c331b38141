// The object the host talks to: builds and links the engine (player, composer,
// editor, channel rack), reports the descriptor and names, and owns the parameter
// map, the program record and the host-facing operations.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/vst/AudioEffectX.h"
#include "plugin/ChannelRack.h"
#include "plugin/MidiNoteQueue.h"
#include "plugin/PlayedNoteLog.h"
#include "plugin/ProgramRecord.h"

class Composer;
class InstrumentEditor;
class Player;

class InstrumentEffect : public AudioEffectX {
public:
    static constexpr int kInstrumentCount = 4;
    static constexpr int kGlobalCount = 3;
    static constexpr int kPairStride = 2;
    static constexpr int kComposerBlockSize = 20;
    static constexpr int kScaleSize = 12;
    static constexpr int kRhythmSteps = 16;
    static constexpr int kBarCount = 16;
    static constexpr int kOutputCount = 8;
    static constexpr int32_t kUniqueId = vst::fourCC('K', 'T', 'Z', '1');
    // Vendor-specific call that seeds the composer: index = this code, value = seed.
    static constexpr int32_t kSeedCall = vst::fourCC('B', 'r', 'S', 'd');

    // Takes ownership of the rack.
    InstrumentEffect(vst::HostCallback host, std::unique_ptr<ChannelRack> rack);
    ~InstrumentEffect() override;

    // False when the editor could not be made; the entry point then gives up.
    bool editorMade() const { return !editorMissing; }

    void resume() override;
    void setProgram(int32_t program) override;
    void setProgramName(const char* name) override;
    void getProgramName(char* name) override;

    void setParameter(int32_t index, float value) override;
    float getParameter(int32_t index) override;
    void getParameterName(int32_t index, char* text) override;
    void getParameterDisplay(int32_t index, char* text) override;
    void getParameterLabel(int32_t index, char* text) override;

    int32_t setChunk(void* data, int32_t size, bool isPreset) override;

    void process(float** inputs, float** outputs, int32_t frames) override;
    void processReplacing(float** inputs, float** outputs, int32_t frames) override;
    int32_t processEvents(vst::VstEvents* events) override;

    bool getOutputProperties(int32_t index, vst::VstPinProperties* properties) override;
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    int32_t canDo(const char* text) override;
    vst::VstIntPtr vendorSpecific(int32_t index, vst::VstIntPtr value, void* ptr, float opt) override;

    int32_t parameterCount() const { return numParams; }
    Composer* getComposer() const { return composer.get(); }
    ChannelRack* getRack() const { return rack.get(); }
    InstrumentEditor* getInstrumentEditor() const { return instrumentEditor; }
    const ProgramRecord& currentProgram() const { return *programs; }
    bool instrumentIsOn(int instrument) const;

private:
    static int32_t paramCountFor(ChannelRack* rack);
    void writeFactoryDefaults();
    void loadProgram(int32_t program, bool restartPlayer);
    void keepPhraseCurrent();
    // Constraints of a sound-range index; answers the value to report to the host.
    float applySoundRange(int32_t index, float value);
    void applyComposerSetting(int32_t index);
    int rangeIndexOf(int instrument, int channelParameter) const;
    // Renders a playing block cut at the MIDI events that fall due inside it.
    void renderTriggered(float** inputs, float** outputs, int32_t frames);

    std::unique_ptr<Player> player;
    std::unique_ptr<ChannelRack> rack;
    std::vector<float> params;
    std::unique_ptr<ProgramRecord> programs;
    int32_t scaleBase = 0;
    int32_t composerBase = 0;
    int32_t rhythmBase = 0;
    int32_t rangesPerInstrument = 0;
    std::array<float*, kInstrumentCount> rangeBlocks{};
    std::array<float*, kInstrumentCount> rhythmBlocks{};
    std::array<float*, kInstrumentCount> scaleBlocks{};
    std::unique_ptr<Composer> composer;
    bool writeThrough = true;
    std::array<uint8_t, kInstrumentCount> instrumentOn{};
    std::optional<std::string> hostDirectory;
    int32_t outputCount = 0;
    MidiNoteQueue noteQueue;
    PlayedNoteLog playedNotes;
    bool playerStopped = false;
    std::array<float*, kOutputCount> outputCursor{};
    InstrumentEditor* instrumentEditor = nullptr;  // owned by the base
    bool reporting = false;  // inside audioMasterAutomate
    bool editorMissing = false;
};
