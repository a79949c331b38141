#include "plugin/InstrumentEffect.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>

#include "composer/Composer.h"
#include "editor/InstrumentEditor.h"
#include "plugin/PluginDirectory.h"
#include "sound/Player.h"

namespace {

// Reports one parameter change can cause, its constraints' nested changes included.
constexpr size_t kReportsPerParameter = 16;

}  // namespace

int32_t InstrumentEffect::paramCountFor(ChannelRack* rack) {
    const int x = rack ? rack->getParameterCount() : 0;
    return 8 * x + 259;
}

InstrumentEffect::InstrumentEffect(vst::HostCallback host, std::unique_ptr<ChannelRack> channelRack)
    : AudioEffectX(host, 1, paramCountFor(channelRack.get())),
      engineLock(kReportsPerParameter * static_cast<size_t>(numParams),
                 [this](int32_t index, float value) { callHost(vst::audioMasterAutomate, index, 0, nullptr, value); }),
      rack(std::move(channelRack)) {
    const int x = rack ? rack->getParameterCount() : 0;

    player = std::make_unique<Player>(this);
    programs = std::make_unique<ProgramRecord>(numParams);
    params.assign(numParams, 0.0f);

    rangesPerInstrument = 2 * x;
    composerBase = 8 * x + 3;
    scaleBase = 8 * x + 83;
    rhythmBase = 8 * x + 131;
    for (int i = 0; i < kInstrumentCount; ++i) {
        rangeBlocks[i] = params.data() + kGlobalCount + rangesPerInstrument * i;
        rhythmBlocks[i] = params.data() + rhythmBase + (kRhythmSteps + kBarCount) * i;
        scaleBlocks[i] = params.data() + scaleBase + kScaleSize * i;
    }

    const int noteTableSize = rack ? rack->noteTableSize() : 0;
    const int lowestNoteOffset = rack ? rack->lowestNoteOffset() : 0;

    composer = std::make_unique<Composer>(kInstrumentCount, rangesPerInstrument, kPairStride,
                                          kComposerBlockSize, rangeBlocks.data(), kScaleSize,
                                          lowestNoteOffset, noteTableSize, scaleBlocks.data(), kRhythmSteps,
                                          kBarCount, rhythmBlocks.data(), noteTableSize, lowestNoteOffset);
    composer->setSpareParameter(&params[2]);
    composer->setModeParameter(&params[0]);

    instrumentEditor = new (std::nothrow) InstrumentEditor(this);
    if (instrumentEditor)
        instrumentEditor->setNoteRange(lowestNoteOffset, noteTableSize);
    else
        editorMissing = true;
    setEditor(instrumentEditor);
    composer->setEditor(instrumentEditor);

    player->init(kGlobalCount, kInstrumentCount, x, kPairStride, scaleBase, kScaleSize, rhythmBase,
                 kRhythmSteps, kBarCount, params.data(), instrumentOn.data());
    player->setComposer(composer.get());
    player->setRack(rack.get());
    player->setNoteLog(&playedNotes);

    if (host) {
        setNumInputs(0);
        outputCount = kOutputCount;
        setNumOutputs(outputCount);
        canProcessReplacing();
        hasVu(false);
        hasClip(false);
        isSynth();
        setUniqueID(kUniqueId);
        programsAreChunks();
    }

    // Missing sample files are looked for next to the plug-in until the host names its folder.
    rack->setDirectory(pluginDirectory().c_str());
    const std::optional<std::string> directory = learnHostDirectory();
    PreparedSamples samples = rack->prepareSampleSetup(nullptr, 0);
    const auto held = engineLock.hold();
    setParameter(0, 1.0f);
    writeFactoryDefaults();
    loadProgram(0, false, directory, samples);
}

// The order matters to the objects that still point at each other.
InstrumentEffect::~InstrumentEffect() {
    rack.reset();
    composer.reset();
    player.reset();
    params.clear();
    programs.reset();
}

bool InstrumentEffect::instrumentIsOn(int instrument) const {
    return instrument >= 0 && instrument < kInstrumentCount && instrumentOn[instrument] != 0;
}

int InstrumentEffect::rangeIndexOf(int instrument, int offset) const {
    return kGlobalCount + rangesPerInstrument * instrument + offset;
}

void InstrumentEffect::resume() { wantEvents(1); }

bool InstrumentEffect::getOutputProperties(int32_t index, vst::VstPinProperties* properties) {
    if (index < 0 || index >= outputCount) return false;
    std::memset(properties, 0, sizeof *properties);
    std::snprintf(properties->label, kPinLabelSize, "BR %1d", index + 1);
    properties->flags = vst::kVstPinIsActive | vst::kVstPinIsStereo;
    return true;
}

bool InstrumentEffect::getEffectName(char* name) {
    std::snprintf(name, kEffectNameSize, "Brunavel");
    return true;
}

bool InstrumentEffect::getVendorString(char* text) {
    std::snprintf(text, kVendorTextSize, "Pellucorde");
    return true;
}

bool InstrumentEffect::getProductString(char* text) {
    std::snprintf(text, kVendorTextSize, "Corvandel");
    return true;
}

int32_t InstrumentEffect::canDo(const char* text) {
    return std::strcmp(text, "receiveVstEvents") == 0 || std::strcmp(text, "receiveVstMidiEvent") == 0 ? 1
                                                                                                          : -1;
}

vst::VstIntPtr InstrumentEffect::vendorSpecific(int32_t index, vst::VstIntPtr value, void* ptr, float) {
    // Drawing is the editor's business: the engine lock is not needed for it.
    if (index == kScreenshotCall)
        return ptr && instrumentEditor && instrumentEditor->writeScreenshot(static_cast<const char*>(ptr)) ? 1 : 0;
    const auto held = engineLock.hold();
    if (index == kSeedCall) {
        composer->setSeed(static_cast<uint32_t>(value));
        return 1;
    }
    if (index == PlayedNoteLog::kTakeCall && ptr && value > 0)
        return playedNotes.take(static_cast<PlayedNote*>(ptr), static_cast<int32_t>(std::min<vst::VstIntPtr>(value, INT32_MAX)));
    return 0;
}
