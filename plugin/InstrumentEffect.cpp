/*
 * Connects a VST host to the player, composer, channel rack and editor. The constructor sizes the
 * parameter storage from the rack, gives the composer pointers into it, describes the plug-in to
 * the host and loads program 0. Notes the player schedules come back through notePlayed and go
 * both to a log the host can collect and to the MIDI sender. Calls from the host that touch the
 * engine hold the engine lock, while file checks, drawing and MIDI delivery stay outside it.
 */
#include "plugin/InstrumentEffect.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>

#include "composer/Composer.h"
#include "editor/InstrumentEditor.h"
#include "plugin/PluginDirectory.h"
#include "sound/FilterLanes.h"
#include "sound/SampleProblem.h"
#include "sound/Player.h"

namespace {

// Reports one parameter change can cause, its constraints' nested changes included.
constexpr size_t kReportsPerParameter = 16;

}  // namespace

// Static because the base-class initialiser needs the parameter count before any member exists.
ParameterLayout InstrumentEffect::layoutFor(ChannelRack* rack) {
    return ParameterLayout::forSoundParameters(rack ? rack->getParameterCount() : 0);
}

// Members initialise in the order the header declares them. The lock can use numParams because the
// base is already built, and layout reads the member rack because the move has emptied channelRack
// by then. With 100 parameters the lock's queue has room for 1600 reports.
InstrumentEffect::InstrumentEffect(vst::HostCallback host, std::unique_ptr<ChannelRack> channelRack)
    : AudioEffectX(host, 1, layoutFor(channelRack.get()).parameterCount()),
      engineLock(kReportsPerParameter * static_cast<size_t>(numParams),
                 [this](int32_t index, float value) { callHost(vst::audioMasterAutomate, index, 0, nullptr, value); }),
      rack(std::move(channelRack)),
      layout(layoutFor(rack.get())) {
    player = std::make_unique<Player>(this, kInstrumentCount, instrumentOn.data());
    programs = std::make_unique<ProgramRecord>(numParams);
    // The block pointers below, and the two parameter addresses given to the composer, point into
    // this storage, so params must not be resized while they are in use.
    params.assign(numParams, 0.0f);

    for (int i = 0; i < kInstrumentCount; ++i) {
        rangeBlocks[i] = params.data() + layout.rangeBlock(i);
        rhythmBlocks[i] = params.data() + layout.rhythmBlock(i);
        scaleBlocks[i] = params.data() + layout.scaleBlock(i);
    }

    const int noteTableSize = rack ? rack->noteTableSize() : 0;
    const int lowestNoteOffset = rack ? rack->lowestNoteOffset() : 0;

    composer = std::make_unique<Composer>(kInstrumentCount, layout.rangesPerInstrument, ParameterLayout::kPairSize,
                                          layout.composerBlockSize, rangeBlocks.data(), layout.scaleSize,
                                          lowestNoteOffset, noteTableSize, scaleBlocks.data(), layout.rhythmSteps,
                                          layout.barCount, rhythmBlocks.data());
    composer->setSpareParameter(&params[2]);
    composer->setModeParameter(&params[0]);

    // Only a failed allocation gives null here; an exception from the editor's own constructor
    // still propagates.
    instrumentEditor = new (std::nothrow) InstrumentEditor(this, this);
    if (instrumentEditor)
        instrumentEditor->setNoteRange(lowestNoteOffset, noteTableSize);
    else
        editorMissing = true;
    setEditor(instrumentEditor);
    composer->setPhraseBarListener(this);

    player->setComposer(composer.get());
    player->setChannels(rack.get());
    player->setNoteListener(this);

    // Without a host callback outputCount stays 0, so getOutputProperties then refuses every
    // index.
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
    // The guard lives to the end of the constructor, so reports queued below go out only after
    // program 0 is loaded. Being declared after samples, it is released first, and whatever
    // samples still owns is freed outside the lock.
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

// The editor takes the bar as a pseudo-parameter: instrument plus a hundredth per phrase bar.
void InstrumentEffect::phraseBarPlayed(int instrument, int phraseBar) {
    // Instrument 2, bar 5 is sent as about 2.05. Bars must stay below 100, or they carry into the
    // instrument: instrument 1, bar 100 gives about 2.
    if (instrumentEditor)
        instrumentEditor->setParameter(InstrumentEditor::kPhraseBarIndex,
                                       static_cast<float>(instrument) + static_cast<float>(phraseBar) * 0.0100001f);
}

bool InstrumentEffect::instrumentIsOn(int instrument) const {
    return instrument >= 0 && instrument < kInstrumentCount && instrumentOn[instrument] != 0;
}

// Takes no lock of its own, as block processing already holds it. The log is given the sound
// itself, whereas MIDI gets only a velocity derived from it.
void InstrumentEffect::notePlayed(int instrument, int noteIndex, int64_t startSample, int32_t lengthSamples,
                                  const float* sound) {
    playedNotes.notePlayed(instrument, noteIndex, startSample, lengthSamples, sound);
    midiOut.notePlayed(instrument, noteIndex, startSample, lengthSamples, MidiNoteSender::velocityOf(sound));
}

// Whatever the player does not schedule any more must not go on sounding elsewhere.
void InstrumentEffect::scheduleReset(int64_t atSample) { midiOut.stop(atSample); }

void InstrumentEffect::resume() { wantEvents(1); }

void InstrumentEffect::suspend() { releaseMidiNotes(); }

void InstrumentEffect::close() { releaseMidiNotes(); }

// The events are collected under the lock and sent after it. The pointer stays usable once the
// lock is gone because takeEvents alternates between two buffers, so the next take fills the other
// one.
void InstrumentEffect::releaseMidiNotes() {
    const vst::VstEvents* events = nullptr;
    {
        const auto held = engineLock.hold();
        const int64_t now = player->samplesRendered();
        midiOut.release(now);
        // A block of one frame puts every collected event at offset 0.
        events = midiOut.takeEvents(now, 1);
    }
    sendMidi(events);
}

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

// Only an exact match answers 1; -1 is a definite no, where 0 would mean "don't know".
int32_t InstrumentEffect::canDo(const char* text) {
    static constexpr const char* kCan[] = {"receiveVstEvents", "receiveVstMidiEvent", "sendVstEvents",
                                           "sendVstMidiEvent"};
    for (const char* can : kCan)
        if (std::strcmp(text, can) == 0) return 1;
    return -1;
}

// The slot is read under the lock; the file is looked at after it, as it may be slow.
vst::VstIntPtr InstrumentEffect::reportSampleSlot(vst::VstIntPtr which, SampleSlotReport* report) {
    const int slots = InstrumentChannel::kSlotCount;
    if (!report || which < 0 || which >= vst::VstIntPtr(rack->channelCount()) * slots) return 0;
    // Slots are numbered straight through the instruments: with four slots each, which = 6 is
    // instrument 1, slot 2.
    const int instrument = int(which / slots), slot = int(which % slots);
    std::string file;
    {
        const auto held = engineLock.hold();
        file = rack->getSampleFile(instrument, slot);
        report->loaded = rack->getSampleStatus(instrument, slot) == 0 ? 1 : 0;
    }
    // An empty slot and a loaded one both report an empty problem text; only a named file that did
    // not load is examined.
    const std::string problem =
        file.empty() || report->loaded ? std::string() : describeSampleProblem(file, rack->sampleDirectory());
    std::snprintf(report->file, sizeof report->file, "%s", file.c_str());
    std::snprintf(report->problem, sizeof report->problem, "%s", problem.c_str());
    return 1;
}

vst::VstIntPtr InstrumentEffect::vendorSpecific(int32_t index, vst::VstIntPtr value, void* ptr, float) {
    // Handled before the guard below: the mutex is recursive, so an outer hold would keep the
    // engine locked during the slow file check.
    if (index == SampleSlotReport::kCall) return reportSampleSlot(value, static_cast<SampleSlotReport*>(ptr));
    // Drawing is the editor's business: the engine lock is not needed for it.
    if (index == kScreenshotCall)
        return ptr && instrumentEditor && instrumentEditor->writeScreenshot(static_cast<const char*>(ptr)) ? 1 : 0;
    const auto held = engineLock.hold();
    if (index == kSeedCall) {
        composer->setSeed(static_cast<uint32_t>(value));
        return 1;
    }
    if (index == kLaneWidthCall) {
        // Rounds down to a supported width, then caps it: 12 becomes 8, 3 or a negative value
        // becomes 1, and 16 becomes 8 where the widest is 8.
        const int asked = value >= 16 ? 16 : value >= 8 ? 8 : value >= 4 ? 4 : 1;
        const int width = std::min(asked, FilterLanes::widest());
        rack->setLaneWidth(width);
        return width;
    }
    // The clamp comes before the narrowing cast, so a huge count cannot wrap to a negative one.
    if (index == PlayedNoteLog::kTakeCall && ptr && value > 0)
        return playedNotes.take(static_cast<PlayedNote*>(ptr), static_cast<int32_t>(std::min<vst::VstIntPtr>(value, INT32_MAX)));
    return 0;
}
