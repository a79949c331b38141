// The four instrument channels, the only way the engine reaches them: maps the
// sound-range parameter indices onto channel parameters, fans settings out to every
// channel, routes notes and sample operations to one, and writes and reads the
// sample-setup section of the state.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "sound/InstrumentChannel.h"
#include "sound/PlayerChannels.h"

class ChannelRack : public PlayerChannels {
public:
    // Builds channelCount channels; index firstIndex is channel 0's parameter 0 and
    // each channel parameter takes indexStride indices (its low and high value).
    ChannelRack(int channelCount, int firstIndex, int indexStride);
    // Takes channels built elsewhere (tests watch what reaches them).
    ChannelRack(std::vector<std::unique_ptr<InstrumentChannel>> channels, int firstIndex, int indexStride);
    ChannelRack(const ChannelRack&) = delete;
    ChannelRack& operator=(const ChannelRack&) = delete;
    ~ChannelRack() override;

    int channelCount() const { return static_cast<int>(channels.size()); }

    struct Mapping {
        int channel;
        int parameter;
    };
    // Channel and channel parameter of an instrument parameter index.
    Mapping map(int index) const;

    int getParameterCount();
    bool setParameter(int index, float value);
    // Texts are written into buffers of InstrumentChannel::kNameLength bytes.
    void getParameterName(int index, char* text, float value);
    // These two limit the channel number to the last channel.
    void getParameterDisplay(int index, char* text, float value);
    void getParameterLabel(int index, char* text, float value);

    // Answered by channel 0 for the whole instrument.
    int noteTableSize();
    int lowestNoteOffset();
    int sampleChoiceIndex();
    int rangeIndex(int which);

    // PlayerChannels
    void process(float** inputs, float** outputs, int32_t frames) override;
    void noteOn(int instrument, int32_t offset, const float* sound, float pitch, int32_t length) override;
    void reset() override;
    void dropPending() override;
    void setSampleRate(float rate) override;

    void setAcceptNotes(int instrument, bool flag);
    // Every channel's voices and effects at most `width` side by side (see InstrumentChannel).
    void setLaneWidth(int width);

    // Slot operations take the instrument, the slot, then the value (unlike the
    // editor operations of InstrumentEffect, whose orders are the editor's contract).
    bool setSampleFile(int instrument, int slot, const char* path);
    const char* getSampleFile(int instrument, int slot);
    void setSampleEnabled(int instrument, int slot, int enabled);
    int getSampleEnabled(int instrument, int slot);
    void setSamplePitch(int instrument, int slot, float value);
    float getSamplePitch(int instrument, int slot);
    void setSampleGain(int instrument, int slot, float value);
    float getSampleGain(int instrument, int slot);
    // The slot's load status; an unknown slot reports a failed load.
    int getSampleStatus(int instrument, int slot);
    void setDirectory(const char* path);
    // The folder every channel looks for missing samples in.
    std::string sampleDirectory() const;

    static constexpr int kStatusFailed = InstrumentChannel::kStatusFailed;

    // Builds the sample-setup section; the bytes stay valid until the next call.
    void getSampleSetup(const uint8_t** data, int32_t* size);
    // Both phases below at once, for callers that hold no lock.
    bool setSampleSetup(const uint8_t* data, int32_t size);

    struct SetupPart {
        const uint8_t* bytes;
        uint32_t size;
    };
    // Splits a section into its channels' parts without touching any channel; false
    // when the channel count is not 1..maxChannels or a size runs past the end.
    static bool splitSampleSetup(const uint8_t* data, size_t size, int maxChannels, std::vector<SetupPart>& parts);
    // True when the section's channel count is 1..maxChannels. A section for another
    // count is well formed but not ours to use.
    static bool hasUsableChannelCount(const uint8_t* data, size_t size, int maxChannels);

    // Two-phase loading, as in InstrumentChannel: prepare decodes every named file
    // holding no lock; apply swaps the data in under the engine lock and leaves the
    // replaced data in the prepared object, to be destroyed after the lock.
    struct PreparedSetup {
        // Channel c's setup; channels past the section's count are left as they are.
        std::vector<InstrumentChannel::PreparedSetup> channels;
        // False when a channel keeps its setup because its part was not for it.
        bool whole() const;
    };
    struct PreparedFile {
        int instrument = -1;
        InstrumentChannel::PreparedSlot slot;
    };
    // No data resets every channel's setup. A section with a bad channel count, sizes
    // that run past its end or a malformed channel setup is refused whole; a channel
    // setup for another slot count leaves only that channel as it is.
    std::optional<PreparedSetup> prepareSampleSetup(const uint8_t* data, int32_t size) const;
    void applySampleSetup(PreparedSetup& prepared);
    // Null for an unknown instrument or slot or a missing path.
    std::optional<PreparedFile> prepareSampleFile(int instrument, int slot, const char* path) const;
    void applySampleFile(PreparedFile& prepared);

private:
    InstrumentChannel* channel(int instrument) const;
    InstrumentChannel* slotOwner(int instrument, int slot) const;
    // Display or label text, asked of the channel (limited to the last one).
    void channelText(int index, char* text, void (InstrumentChannel::*ask)(int, char*));

    std::vector<std::unique_ptr<InstrumentChannel>> channels;
    int firstIndex;
    int indexStride;
    int paramsPerChannel;
    float lastSampleRate = 44100.0f;
    std::vector<uint8_t> setupSection;
};
