// Programs and state chunks of InstrumentEffect: the one program record, its
// factory defaults, loading it, its name, and the program and bank chunks.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "composer/Composer.h"
#include "plugin/InstrumentEffect.h"
#include "platform/LittleEndian.h"
#include "sound/Player.h"

namespace {

// Longest directory text taken from the host; its string comes with no length.
constexpr size_t kMaxDirectoryLength = 4096;

}  // namespace

void InstrumentEffect::writeFactoryDefaults() {
    std::vector<float>& values = programs->values;
    const int panHigh = rack->rangeIndex(0) + 1;
    const int mixHigh = rack->rangeIndex(1) + 5;
    values[1] = 0.99f;
    values[layout.composerBlock(0) + 14] = 0.99f;
    for (int i = 0; i < kInstrumentCount; ++i) {
        values[layout.rangeBlock(i) + panHigh] = 0.99f;
        values[layout.rangeBlock(i) + mixHigh] = 0.99f;
        values[layout.scaleBlock(i)] = 0.99f;
        values[layout.composerBlock(i)] = 0.28f;
        values[layout.composerBlock(i) + 1] = 0.64f;
        const int block = layout.rhythmBlock(i);
        values[block + 12] = 1.0f;
        for (int b = 0; b < layout.barCount; ++b) values[block + layout.rhythmSteps + b] = 0.2f;
    }
}

void InstrumentEffect::keepPhraseCurrent() {
    const uint8_t* state = composer->phraseState();
    if (!state) return;
    uint32_t length = 0;
    littleEndian::Reader(state, 4).u32(length);
    if (length >= 4) programs->phraseState.assign(state, state + length);
}

std::optional<std::string> InstrumentEffect::learnHostDirectory() {
    if (hostDirectoryKnown.load()) return std::nullopt;
    const char* answer = getDirectory();
    if (!answer) return std::nullopt;
    std::string directory(answer, strnlen(answer, kMaxDirectoryLength));
    rack->setDirectory(directory.c_str());
    return directory;
}

InstrumentEffect::PreparedSamples InstrumentEffect::prepareProgramSamples() {
    std::vector<uint8_t> rackData;
    {
        const auto held = engineLock.hold();
        rackData = programs->rackData;
    }
    return rack->prepareSampleSetup(rackData.data(), static_cast<int32_t>(rackData.size()));
}

void InstrumentEffect::loadProgram(int32_t program, bool restartPlayer, const std::optional<std::string>& directory,
                                   PreparedSamples& samples) {
    if (!hostDirectory && directory) {
        hostDirectory = directory;
        hostDirectoryKnown = true;
    }
    keepPhraseCurrent();
    curProgram = program;

    writeThrough = false;
    for (int32_t index = 0; index < numParams; ++index) setParameter(index, programs->values[index]);
    writeThrough = true;
    // Rests drawn under the old rhythm can put the next note hundreds of bars away.
    if (restartPlayer) player->startAfresh();

    applyProgramSamples(samples);
    if (!programs->phraseState.empty())
        composer->loadPhraseState(programs->phraseState.data(), programs->phraseState.size());
    else if (restartPlayer)
        player->prefill();

    // Every sample of a set stays reachable after a load, whatever the program holds.
    const int sampleChoice = 2 * rack->sampleChoiceIndex();
    for (int i = 0; i < kInstrumentCount; ++i) {
        params[layout.rangeBlock(i) + sampleChoice] = 0.0f;
        params[layout.rangeBlock(i) + sampleChoice + 1] = 1.0f;
    }
}

// Where the record's rack section could not be used, whole or for a channel, the
// record takes the setups the channels kept, so that a saved chunk holds what plays.
void InstrumentEffect::applyProgramSamples(PreparedSamples& samples) {
    if (samples) rack->applySampleSetup(*samples);
    if (!samples || !samples->whole()) storeRackData();
}

void InstrumentEffect::setProgram(int32_t program) {
    const std::optional<std::string> directory = learnHostDirectory();
    PreparedSamples samples = prepareProgramSamples();
    const auto held = engineLock.hold();
    loadProgram(program, true, directory, samples);
}

void InstrumentEffect::setProgramName(const char* name) {
    const auto held = engineLock.hold();
    programs->setName(name);
}

void InstrumentEffect::getProgramName(char* name) {
    const auto held = engineLock.hold();
    std::snprintf(name, kProgramNameSize, "%s", programs->name);
}

void InstrumentEffect::storeRackData() {
    const auto held = engineLock.hold();
    const uint8_t* section = nullptr;
    int32_t size = 0;
    rack->getSampleSetup(&section, &size);
    if (section && size > 0)
        programs->rackData.assign(section, section + size);
    else
        programs->rackData.clear();
}

int32_t InstrumentEffect::getChunk(void** data, bool isPreset) {
    const auto held = engineLock.hold();
    keepPhraseCurrent();
    std::vector<uint8_t>& chunk = isPreset ? presetChunk : bankChunk;
    StateChunk::write(*programs, isPreset, chunk);
    *data = chunk.data();
    return static_cast<int32_t>(chunk.size());
}

// Hosts do not rely on the answer; a refused chunk answers 0 so that one which
// looks can tell.
int32_t InstrumentEffect::setChunk(void* data, int32_t size, bool isPreset) {
    StateChunk::Contents chunk;
    if (size <= 0 || !StateChunk::read(static_cast<const uint8_t*>(data), static_cast<size_t>(size), isPreset,
                                       numParams, rack->channelCount(), chunk))
        return 0;
    const std::optional<std::string> directory = isPreset ? std::nullopt : learnHostDirectory();
    // A bank without programs reloads the stored program and its samples.
    PreparedSamples samples = isPreset || chunk.hasProgram
                                  ? rack->prepareSampleSetup(chunk.rack, static_cast<int32_t>(chunk.rackSize))
                                  : prepareProgramSamples();
    const auto held = engineLock.hold();
    if (isPreset)
        loadProgramChunk(chunk, samples);
    else
        loadBankChunk(chunk, directory, samples);
    return 1;
}

// A program chunk applies its values through the parameter map and leaves the
// instrument in Create mode; it composes afresh (the bar count runs on) and
// leaves the sample-choice ranges alone.
void InstrumentEffect::loadProgramChunk(const StateChunk::Contents& chunk, PreparedSamples& samples) {
    std::copy(chunk.values.begin(), chunk.values.end(), params.begin());
    programs->rackData.assign(chunk.rack, chunk.rack + chunk.rackSize);
    applyProgramSamples(samples);
    if (chunk.phrase) programs->phraseState.assign(chunk.phrase, chunk.phrase + chunk.phraseSize);

    player->startAfresh();
    params[0] = 0.0f;
    const auto count = static_cast<int32_t>(chunk.values.size());
    for (int32_t index = 0; index < count; ++index) setParameter(index, params[index]);
    setParameter(0, 0.0f);
    if (chunk.phrase) composer->loadPhraseState(programs->phraseState.data(), programs->phraseState.size());
}

void InstrumentEffect::loadBankChunk(const StateChunk::Contents& chunk, const std::optional<std::string>& directory,
                                     PreparedSamples& samples) {
    if (chunk.hasProgram) {
        std::copy(chunk.values.begin(), chunk.values.end(), programs->values.begin());
        programs->rackData.assign(chunk.rack, chunk.rack + chunk.rackSize);
        if (chunk.phrase) {
            programs->phraseState.assign(chunk.phrase, chunk.phrase + chunk.phraseSize);
            composer->loadPhraseState(programs->phraseState.data(), programs->phraseState.size());
        }
    }
    loadProgram(curProgram, true, directory, samples);
}
