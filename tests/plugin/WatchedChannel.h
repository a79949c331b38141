// A channel that records what the rack hands it.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "sound/InstrumentChannel.h"

// Overrides the channel's virtual methods to keep their arguments for a test to inspect. The setup
// it hands out points into its own vector, so it is valid only while the channel lives and the
// vector is unchanged.
class WatchedChannel : public InstrumentChannel {
public:
    explicit WatchedChannel(int id) : id(id), setup(id + 1, static_cast<uint8_t>(id)) {}

    void setSampleRate(float rate) override { rates.push_back(rate); }
    // A null path is stored as visible text, since a std::string must not be assigned from a null
    // pointer.
    void setDirectory(const char* path) override { directory = path ? path : "(null)"; }
    void getParameterDisplay(int index, char* text) override { std::snprintf(text, 24, "ch%d p%d", id, index); }
    void getSampleSetup(const uint8_t** data, int32_t* size) override {
        *data = setup.data();
        *size = static_cast<int32_t>(setup.size());
    }
    // Const in the base class, which is why the record it appends to is mutable. It returns an
    // engaged optional for whatever data it gets.
    std::optional<PreparedSetup> prepareSampleSetup(const uint8_t* data, int32_t size) const override {
        received.push_back(data ? std::vector<uint8_t>(data, data + size) : std::vector<uint8_t>{0xEE});
        return PreparedSetup{};
    }

    int id;
    std::vector<uint8_t> setup;  // id + 1 bytes of value id
    std::vector<float> rates;
    std::string directory;
    // Each setSampleSetup call; a call without data shows as the single byte 0xEE.
    mutable std::vector<std::vector<uint8_t>> received;
};

// The rack owns the channels; the raw pointers beside it are for observing and last as long as the
// rack, wherever it is moved.
struct WatchedRack {
    WatchedRack() {
        std::vector<std::unique_ptr<InstrumentChannel>> made;
        for (int c = 0; c < 4; ++c) {
            auto channel = std::make_unique<WatchedChannel>(c);
            channels.push_back(channel.get());
            made.push_back(std::move(channel));
        }
        rack = std::make_unique<ChannelRack>(std::move(made), 3, 2);
    }
    std::unique_ptr<ChannelRack> rack;
    std::vector<WatchedChannel*> channels;
};
