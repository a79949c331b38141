#include "plugin/InstrumentEffect.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>

#include "composer/Composer.h"
#include "editor/InstrumentEditor.h"
#include "plugin/LittleEndian.h"
#include "sound/Player.h"

namespace {

// Longest directory text taken from the host; its string comes with no length.
constexpr size_t kMaxDirectoryLength = 4096;

}  // namespace

int32_t InstrumentEffect::paramCountFor(ChannelRack* rack) {
    const int x = rack ? rack->getParameterCount() : 0;
    return 8 * x + 259;
}

InstrumentEffect::InstrumentEffect(vst::HostCallback host, std::unique_ptr<ChannelRack> channelRack)
    : AudioEffectX(host, 1, paramCountFor(channelRack.get())), rack(std::move(channelRack)) {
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

    setParameter(0, 1.0f);
    writeFactoryDefaults();
    loadProgram(0, false);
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

void InstrumentEffect::writeFactoryDefaults() {
    std::vector<float>& values = programs->values;
    const int panHigh = rack->rangeIndex(0) + 1;
    const int mixHigh = rack->rangeIndex(1) + 5;
    values[1] = 0.99f;
    values[composerBase + 14] = 0.99f;
    for (int i = 0; i < kInstrumentCount; ++i) {
        values[rangeIndexOf(i, panHigh)] = 0.99f;
        values[rangeIndexOf(i, mixHigh)] = 0.99f;
        values[scaleBase + kScaleSize * i] = 0.99f;
        values[composerBase + kComposerBlockSize * i] = 0.28f;
        values[composerBase + kComposerBlockSize * i + 1] = 0.64f;
        const int block = rhythmBase + (kRhythmSteps + kBarCount) * i;
        values[block + 12] = 1.0f;
        for (int b = 0; b < kBarCount; ++b) values[block + kRhythmSteps + b] = 0.2f;
    }
}

void InstrumentEffect::keepPhraseCurrent() {
    const uint8_t* state = composer->phraseState();
    if (!state) return;
    uint32_t length = 0;
    littleEndian::Reader(state, 4).u32(length);
    if (length >= 4) programs->phraseState.assign(state, state + length);
}

void InstrumentEffect::loadProgram(int32_t program, bool restartPlayer) {
    if (!hostDirectory) {
        if (const char* directory = getDirectory()) {
            hostDirectory.emplace(directory, strnlen(directory, kMaxDirectoryLength));
            rack->setDirectory(hostDirectory->c_str());
        }
    }
    keepPhraseCurrent();
    curProgram = program;

    writeThrough = false;
    for (int32_t index = 0; index < numParams; ++index) setParameter(index, programs->values[index]);
    writeThrough = true;

    rack->setSampleSetup(programs->rackData.data(), static_cast<int32_t>(programs->rackData.size()));
    if (!programs->phraseState.empty())
        composer->loadPhraseState(programs->phraseState.data(), programs->phraseState.size());
    else if (restartPlayer)
        player->prefill();

    // Every sample of a set stays reachable after a load, whatever the program holds.
    const int sampleChoice = 2 * rack->sampleChoiceIndex();
    for (int i = 0; i < kInstrumentCount; ++i) {
        params[rangeIndexOf(i, sampleChoice)] = 0.0f;
        params[rangeIndexOf(i, sampleChoice + 1)] = 1.0f;
    }
}

void InstrumentEffect::resume() { wantEvents(1); }

void InstrumentEffect::setProgram(int32_t program) { loadProgram(program, true); }

void InstrumentEffect::setProgramName(const char* name) { programs->setName(name); }

void InstrumentEffect::getProgramName(char* name) {
    std::snprintf(name, kProgramNameSize, "%s", programs->name);
}

// State chunks are not read yet; the host is told the chunk was taken.
int32_t InstrumentEffect::setChunk(void*, int32_t, bool) { return 1; }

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
    if (index == kSeedCall) {
        composer->setSeed(static_cast<uint32_t>(value));
        return 1;
    }
    if (index == PlayedNoteLog::kTakeCall && ptr && value > 0)
        return playedNotes.take(static_cast<PlayedNote*>(ptr), static_cast<int32_t>(std::min<vst::VstIntPtr>(value, INT32_MAX)));
    return 0;
}
