// The object the host talks to: builds and links the engine (player, composer,
// editor, channel rack), reports the descriptor and names, and owns the parameter
// map, the program record and the host-facing operations.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "composer/PhraseBarListener.h"
#include "platform/vst/AudioEffectX.h"
#include "plugin/ChannelRack.h"
#include "plugin/EngineLock.h"
#include "plugin/MidiNoteQueue.h"
#include "editor/EditorInstrument.h"
#include "editor/ParameterLayout.h"
#include "plugin/MidiNoteSender.h"
#include "plugin/PlayedNoteLog.h"
#include "plugin/ProgramRecord.h"
#include "plugin/SampleSlotReport.h"
#include "plugin/StateChunk.h"
#include "sound/PlayedNoteListener.h"

class Composer;
class InstrumentEditor;
class Player;

class InstrumentEffect : public AudioEffectX, public PhraseBarListener, public PlayedNoteListener,
                         public EditorInstrument {
public:
    static constexpr int kInstrumentCount = ParameterLayout::kInstrumentCount;
    static constexpr int kOutputCount = 8;
    static constexpr int32_t kUniqueId = vst::fourCC('K', 'T', 'Z', '1');
    // Vendor-specific call that seeds the composer: index = this code, value = seed.
    static constexpr int32_t kSeedCall = vst::fourCC('B', 'r', 'S', 'd');
    // Vendor-specific call that renders the editor into a PNG file: ptr = the path.
    static constexpr int32_t kScreenshotCall = vst::fourCC('B', 'r', 'S', 'h');
    // Vendor-specific call that caps the voices and effects side by side in SIMD lanes:
    // value = 1 (the plain path), 4, 8 or 16; answers the width now in use (never wider
    // than the processor takes). A test setting: every width must sound the same.
    static constexpr int32_t kLaneWidthCall = vst::fourCC('B', 'r', 'L', 'w');

    // Takes ownership of the rack.
    InstrumentEffect(vst::HostCallback host, std::unique_ptr<ChannelRack> rack);
    ~InstrumentEffect() override;

    // False when the editor could not be made; the entry point then gives up.
    bool editorMade() const { return !editorMissing; }

    void resume() override;
    // Both end every note the MIDI output still holds.
    void suspend() override;
    void close() override;
    void setProgram(int32_t program) override;
    void setProgramName(const char* name) override;
    void getProgramName(char* name) override;

    void setParameter(int32_t index, float value) override;
    float getParameter(int32_t index) override;
    // The editor's way out: the change goes through setParameter and to the host.
    void setParameterAutomated(int32_t index, float value) override { AudioEffectX::setParameterAutomated(index, value); }
    void getParameterName(int32_t index, char* text) override;
    void getParameterDisplay(int32_t index, char* text) override;
    void getParameterLabel(int32_t index, char* text) override;

    // The buffer handed out stays valid until the next getChunk of the same kind.
    int32_t getChunk(void** data, bool isPreset) override;
    // A chunk that is malformed anywhere is refused whole (answer 0) and changes nothing.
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

    // What the editor calls besides the parameters. Instrument and slot numbers
    // outside 0..3 reach no channel. Sample settings are stored into the program.
    // Everything below these takes instrument, slot, value.
    void getParameterLayout(ParameterLayout& layout) const override;
    bool loadSampleFile(int instrument, int slot, const char* path) override;
    std::string getSampleFile(int instrument, int slot) override;
    void setSampleEnabled(int enabled, int slot, int instrument) override;
    int getSampleEnabled(int slot, int instrument) override;
    void setSamplePitch(int instrument, int slot, float value) override;
    float getSamplePitch(int instrument, int slot) override;
    void setSampleGain(float value, int slot, int instrument) override;
    float getSampleGain(int slot, int instrument) override;
    int getSampleStatus(int slot, int instrument) override;
    void prefill() override;
    void recomposeBar(int instrument, int bar) override;
    void storeRackData();

    // PhraseBarListener: handed on to the editor (audio thread).
    void phraseBarPlayed(int instrument, int phraseBar) override;

    // PlayedNoteListener: kept for the host that asks and sent as MIDI (audio thread).
    void notePlayed(int instrument, int noteIndex, int64_t startSample, int32_t lengthSamples,
                    const float* sound) override;
    void scheduleReset(int64_t atSample) override;

    // Every host-facing operation holds the engine lock itself; block processing
    // takes it once per block with this.
    EngineLock::Guard lockEngine() { return engineLock.holdQuietly(); }

    int32_t parameterCount() const { return numParams; }
    Composer* getComposer() const { return composer.get(); }
    ChannelRack* getRack() const { return rack.get(); }
    InstrumentEditor* getInstrumentEditor() const { return instrumentEditor; }
    const ProgramRecord& currentProgram() const { return *programs; }
    bool instrumentIsOn(int instrument) const;

private:
    static ParameterLayout layoutFor(ChannelRack* rack);
    void writeFactoryDefaults();
    // The plug-in directory is asked of the host before the engine lock is taken,
    // and only until one is known; the channels look for missing sample files below it.
    std::optional<std::string> learnHostDirectory();
    // Sample files are read and decoded before the engine lock is taken; the
    // prepared data is swapped in under it.
    using PreparedSamples = std::optional<ChannelRack::PreparedSetup>;
    PreparedSamples prepareProgramSamples();
    vst::VstIntPtr reportSampleSlot(vst::VstIntPtr which, SampleSlotReport* report);
    void applyProgramSamples(PreparedSamples& samples);
    void loadProgram(int32_t program, bool restartPlayer, const std::optional<std::string>& directory,
                     PreparedSamples& samples);
    void loadProgramChunk(const StateChunk::Contents& chunk, PreparedSamples& samples);
    void loadBankChunk(const StateChunk::Contents& chunk, const std::optional<std::string>& directory,
                       PreparedSamples& samples);
    void keepPhraseCurrent();
    // Constraints of a sound-range index; answers the value to report to the host.
    float applySoundRange(int32_t index, float value);
    void applyComposerSetting(int32_t index);
    // Name of a scale, rhythm or bar parameter.
    void scaleOrRhythmName(int32_t index, char* text) const;
    // Renders one block under the engine lock; answers the MIDI it made (or null).
    const vst::VstEvents* renderBlock(float** inputs, float** outputs, int32_t frames);
    void renderPlayer(float** inputs, float** outputs, int32_t frames);
    // Renders a playing block cut at the MIDI events that fall due inside it.
    void renderTriggered(float** inputs, float** outputs, int32_t frames);
    // Note-offs for every note the MIDI output holds, sent at once (outside a block).
    void releaseMidiNotes();
    // The host is called once the engine lock is let go.
    void sendMidi(const vst::VstEvents* events);

    EngineLock engineLock;
    std::unique_ptr<Player> player;
    std::unique_ptr<ChannelRack> rack;
    std::vector<float> params;
    std::unique_ptr<ProgramRecord> programs;
    const ParameterLayout layout;
    std::array<float*, kInstrumentCount> rangeBlocks{};
    std::array<float*, kInstrumentCount> rhythmBlocks{};
    std::array<float*, kInstrumentCount> scaleBlocks{};
    std::unique_ptr<Composer> composer;
    bool writeThrough = true;
    std::array<uint8_t, kInstrumentCount> instrumentOn{};
    std::optional<std::string> hostDirectory;
    std::atomic<bool> hostDirectoryKnown{false};
    std::vector<uint8_t> presetChunk;
    std::vector<uint8_t> bankChunk;
    int32_t outputCount = 0;
    MidiNoteQueue noteQueue;
    PlayedNoteLog playedNotes;
    MidiNoteSender midiOut;
    bool playerStopped = false;
    std::array<float*, kOutputCount> outputCursor{};
    InstrumentEditor* instrumentEditor = nullptr;  // owned by the base
    bool editorMissing = false;
};
