/*
 * Spreads one instrument's parameters, notes, audio and sample settings over a row of channels.
 * Parameter calls turn a global index into a channel and a channel parameter through map, while
 * note and slot calls look up their target through channel or slotOwner and fall back to a neutral
 * answer when there is none. Sample files and saved setups load in two steps: a const prepare step
 * builds the new data, then an apply step hands it to the channels. The rack takes no lock itself,
 * so callers that share it between threads must hold theirs around everything but the prepare
 * step.
 */
#include "plugin/ChannelRack.h"

#include <algorithm>
#include <cstdio>

#include "platform/LittleEndian.h"

namespace {

// A count of zero or less gives an empty rack, which the rest of the class accepts.
std::vector<std::unique_ptr<InstrumentChannel>> makeChannels(int count) {
    std::vector<std::unique_ptr<InstrumentChannel>> made;
    for (int c = 0; c < count; ++c) made.push_back(std::make_unique<InstrumentChannel>());
    return made;
}

// Called before any early return, so a caller that gets no text still finds an empty string
// instead of old buffer contents.
void clearText(char* text) {
    if (text) text[0] = '\0';
}

}  // namespace

ChannelRack::ChannelRack(int channelCount, int firstIndex, int indexStride)
    : ChannelRack(makeChannels(channelCount), firstIndex, indexStride) {}

// map divides by both indexStride and paramsPerChannel, so each is forced to at least 1, even for
// an empty rack. Channel 0's parameter count is used for the whole rack, so all channels must have
// the same number of parameters.
ChannelRack::ChannelRack(std::vector<std::unique_ptr<InstrumentChannel>> made, int firstIndex,
                         int indexStride)
    : channels(std::move(made)), firstIndex(firstIndex), indexStride(indexStride > 0 ? indexStride : 1) {
    InstrumentChannel* first = channel(0);
    paramsPerChannel = first ? first->getParameterCount() : 0;
    if (paramsPerChannel < 1) paramsPerChannel = 1;
}

ChannelRack::~ChannelRack() = default;

// Null means either a number out of range or an empty place in the list, so callers need just one
// check.
InstrumentChannel* ChannelRack::channel(int instrument) const {
    return instrument >= 0 && instrument < channelCount() ? channels[instrument].get() : nullptr;
}

InstrumentChannel* ChannelRack::slotOwner(int instrument, int slot) const {
    return slot >= 0 && slot < InstrumentChannel::kSlotCount ? channel(instrument) : nullptr;
}

// With firstIndex 10, a stride of 2 and 5 parameters per channel, indices 22 and 23 both give pair
// 6, which is channel 1, parameter 1. Callers must first reject an index below firstIndex:
// division rounds toward zero, so 9 would pass for channel 0, parameter 0. The channel number is
// not limited here and may lie past the last channel.
ChannelRack::Mapping ChannelRack::map(int index) const {
    const int pair = (index - firstIndex) / indexStride;
    return {pair / paramsPerChannel, pair % paramsPerChannel};
}

int ChannelRack::getParameterCount() {
    InstrumentChannel* first = channel(0);
    return first ? first->getParameterCount() : 0;
}

bool ChannelRack::setParameter(int index, float value) {
    if (index < firstIndex) return false;
    const Mapping m = map(index);
    InstrumentChannel* c = channel(m.channel);
    return c && c->setParameter(m.parameter, value);
}

// Unlike the display and label texts, an index past the last channel leaves the name empty. The
// number put in front counts from 0, so channel 1's parameters start with "1) ".
void ChannelRack::getParameterName(int index, char* text, float value) {
    clearText(text);
    if (!text || index < firstIndex) return;
    const Mapping m = map(index);
    InstrumentChannel* c = channel(m.channel);
    if (!c) return;
    char own[InstrumentChannel::kNameLength] = {};
    c->getParameterName(m.parameter, own, value);
    // Ends the string whatever the channel wrote, since snprintf below reads up to the NUL.
    own[InstrumentChannel::kNameLength - 1] = '\0';
    // Long names are cut to the host's buffer on purpose.
    if (std::snprintf(text, InstrumentChannel::kNameLength, "%d) %s", m.channel, own) < 0) text[0] = '\0';
}

void ChannelRack::getParameterDisplay(int index, char* text, float) {
    channelText(index, text, &InstrumentChannel::getParameterDisplay);
}

void ChannelRack::getParameterLabel(int index, char* text, float) {
    channelText(index, text, &InstrumentChannel::getParameterLabel);
}

// The shared body of the display and label calls; ask selects which of the two the channel
// answers. Only the channel number is limited: in a rack of four, an index that maps to channel 5,
// parameter 2 is answered by channel 3, parameter 2.
void ChannelRack::channelText(int index, char* text, void (InstrumentChannel::*ask)(int, char*)) {
    clearText(text);
    if (!text || index < firstIndex || channels.empty()) return;
    const Mapping m = map(index);
    if (InstrumentChannel* c = channel(std::min(m.channel, channelCount() - 1))) (c->*ask)(m.parameter, text);
}

int ChannelRack::noteTableSize() {
    InstrumentChannel* first = channel(0);
    return first ? first->noteTableSize() : 0;
}

int ChannelRack::lowestNoteOffset() {
    InstrumentChannel* first = channel(0);
    return first ? first->lowestNoteOffset() : 0;
}

// Without a channel the answer is -1 rather than 0, because 0 could be a real index.
int ChannelRack::sampleChoiceIndex() {
    InstrumentChannel* first = channel(0);
    return first ? first->sampleChoiceIndex() : -1;
}

int ChannelRack::rangeIndex(int which) {
    InstrumentChannel* first = channel(0);
    return first ? first->rangeIndex(which) : -1;
}

// Each channel gets the same inputs and its own pair of outputs, so channel 3 starts at outputs[6]
// and the array must hold twice as many pointers as there are channels.
void ChannelRack::process(float** inputs, float** outputs, int32_t frames) {
    for (int c = 0; c < channelCount(); ++c)
        if (channels[c]) channels[c]->process(inputs, outputs + 2 * c, frames);
}

void ChannelRack::noteOn(int instrument, int32_t offset, const float* sound, float pitch, int32_t length) {
    if (InstrumentChannel* c = channel(instrument)) c->noteOn(offset, sound, pitch, length);
}

void ChannelRack::reset() {
    for (auto& c : channels)
        if (c) c->reset();
}

void ChannelRack::dropPending() {
    for (auto& c : channels)
        if (c) c->dropPending();
}

// An unchanged rate is not passed on. The remembered rate starts at 44100, so a first call with
// that value reaches no channel.
void ChannelRack::setSampleRate(float rate) {
    if (rate == lastSampleRate) return;
    for (auto& c : channels)
        if (c) c->setSampleRate(rate);
    lastSampleRate = rate;
}

void ChannelRack::setLaneWidth(int width) {
    for (auto& channel : channels) channel->setLaneWidth(width);
}

void ChannelRack::setAcceptNotes(int instrument, bool flag) {
    if (InstrumentChannel* c = channel(instrument)) c->setAcceptNotes(flag);
}

// True means that the instrument, slot and path were accepted, not that the file could be loaded;
// getSampleStatus reports that.
bool ChannelRack::setSampleFile(int instrument, int slot, const char* path) {
    std::optional<PreparedFile> prepared = prepareSampleFile(instrument, slot, path);
    if (!prepared) return false;
    applySampleFile(*prepared);
    return true;
}

std::optional<ChannelRack::PreparedFile> ChannelRack::prepareSampleFile(int instrument, int slot,
                                                                        const char* path) const {
    const InstrumentChannel* c = slotOwner(instrument, slot);
    if (!c || !path) return std::nullopt;
    return PreparedFile{instrument, c->prepareSampleFile(slot, path)};
}

// A default-made PreparedFile has instrument -1 and so changes nothing.
void ChannelRack::applySampleFile(PreparedFile& prepared) {
    if (InstrumentChannel* c = channel(prepared.instrument)) c->applySampleFile(prepared.slot);
}

const char* ChannelRack::getSampleFile(int instrument, int slot) {
    InstrumentChannel* c = slotOwner(instrument, slot);
    return c ? c->getSampleFile(slot) : "";
}

void ChannelRack::setSampleEnabled(int instrument, int slot, int enabled) {
    if (InstrumentChannel* c = slotOwner(instrument, slot)) c->setSampleEnabled(slot, enabled);
}

int ChannelRack::getSampleEnabled(int instrument, int slot) {
    InstrumentChannel* c = slotOwner(instrument, slot);
    return c ? c->getSampleEnabled(slot) : 0;
}

void ChannelRack::setSamplePitch(int instrument, int slot, float value) {
    if (InstrumentChannel* c = slotOwner(instrument, slot)) c->setSamplePitch(slot, value);
}

float ChannelRack::getSamplePitch(int instrument, int slot) {
    InstrumentChannel* c = slotOwner(instrument, slot);
    return c ? c->getSamplePitch(slot) : 0.0f;
}

void ChannelRack::setSampleGain(int instrument, int slot, float value) {
    if (InstrumentChannel* c = slotOwner(instrument, slot)) c->setSampleGain(slot, value);
}

float ChannelRack::getSampleGain(int instrument, int slot) {
    InstrumentChannel* c = slotOwner(instrument, slot);
    return c ? c->getSampleGain(slot) : 0.0f;
}

int ChannelRack::getSampleStatus(int instrument, int slot) {
    InstrumentChannel* c = slotOwner(instrument, slot);
    return c ? c->getSampleStatus(slot) : kStatusFailed;
}

void ChannelRack::setDirectory(const char* path) {
    for (auto& c : channels)
        if (c) c->setDirectory(path);
}

std::string ChannelRack::sampleDirectory() const {
    const InstrumentChannel* first = channel(0);
    return first ? first->sampleDirectory() : std::string();
}

// Writes the channel count, then a 32-bit size and the bytes for each channel. Four parts of 10,
// 0, 6 and 8 bytes make 4 + 4 * 4 + 24 = 44 bytes. A channel without data still writes a size of
// 0, because a part belongs to a channel by position alone.
void ChannelRack::getSampleSetup(const uint8_t** data, int32_t* size) {
    setupSection.clear();
    littleEndian::appendU32(setupSection, static_cast<uint32_t>(channelCount()));
    for (auto& c : channels) {
        const uint8_t* part = nullptr;
        int32_t partSize = 0;
        if (c) c->getSampleSetup(&part, &partSize);
        if (!part || partSize < 0) partSize = 0;
        littleEndian::appendU32(setupSection, static_cast<uint32_t>(partSize));
        if (partSize > 0) setupSection.insert(setupSection.end(), part, part + partSize);
    }
    *data = setupSection.data();
    *size = static_cast<int32_t>(setupSection.size());
}

bool ChannelRack::setSampleSetup(const uint8_t* data, int32_t size) {
    std::optional<PreparedSetup> prepared = prepareSampleSetup(data, size);
    if (!prepared) return false;
    applySampleSetup(*prepared);
    return true;
}

// No channel is changed here, so a refusal at the last part leaves the rack as it was. The split
// allows at most channelCount() parts, which keeps channels[c] in range.
std::optional<ChannelRack::PreparedSetup> ChannelRack::prepareSampleSetup(const uint8_t* data,
                                                                          int32_t size) const {
    std::vector<SetupPart> parts;
    if (!data || size <= 0) parts.assign(channels.size(), SetupPart{nullptr, 0});
    else if (!splitSampleSetup(data, static_cast<size_t>(size), channelCount(), parts)) return std::nullopt;
    PreparedSetup prepared;
    for (size_t c = 0; c < parts.size(); ++c) {
        // An empty place in the rack gets a default setup, so that later entries keep their
        // channel numbers.
        std::optional<InstrumentChannel::PreparedSetup> setup =
            channels[c] ? channels[c]->prepareSampleSetup(parts[c].bytes, static_cast<int32_t>(parts[c].size))
                        : InstrumentChannel::PreparedSetup{};
        if (!setup) return std::nullopt;
        prepared.channels.push_back(std::move(*setup));
    }
    return prepared;
}

bool ChannelRack::PreparedSetup::whole() const {
    return std::none_of(channels.begin(), channels.end(), [](const auto& setup) { return setup.keep; });
}

// Stops at the shorter list, since a section may hold fewer parts than the rack has channels.
void ChannelRack::applySampleSetup(PreparedSetup& prepared) {
    const size_t count = std::min(prepared.channels.size(), channels.size());
    for (size_t c = 0; c < count; ++c)
        if (channels[c]) channels[c]->applySampleSetup(prepared.channels[c]);
}

// Reads the count alone, so true says nothing about the parts that follow. maxChannels must not be
// negative, as it is compared unsigned.
bool ChannelRack::hasUsableChannelCount(const uint8_t* data, size_t size, int maxChannels) {
    littleEndian::Reader reader(data, size);
    uint32_t count = 0;
    return reader.u32(count) && count >= 1 && count <= static_cast<uint32_t>(maxChannels);
}

// The parts hold pointers, not copies, so data must outlive them. A count of 2 with sizes 3 and 5
// needs 4 + 4 + 3 + 4 + 5 = 20 bytes; given 18, the second part fails and the first is already in
// the list, so ignore parts after a false result. Bytes after the last part are not looked at.
bool ChannelRack::splitSampleSetup(const uint8_t* data, size_t size, int maxChannels, std::vector<SetupPart>& parts) {
    parts.clear();
    littleEndian::Reader reader(data, size);
    uint32_t count = 0;
    // The check uses a reader of its own, so the count is read again here to move this one on to
    // the first size.
    if (!hasUsableChannelCount(data, size, maxChannels) || !reader.u32(count)) return false;
    for (uint32_t c = 0; c < count; ++c) {
        SetupPart part{};
        if (!reader.u32(part.size) || !reader.bytes(part.size, part.bytes)) return false;
        parts.push_back(part);
    }
    return true;
}
