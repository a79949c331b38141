// FLAC output through libsndfile, written through an AtomicFile: the encoder
// streams frames to the temporary file and, when it finishes, goes back to the
// start to fill in the stream information.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/AtomicFile.h"
#include "host/AudioWriter.h"

struct sf_private_tag;

namespace host {

class FlacFile : public AudioWriter {
public:
    FlacFile() = default;
    FlacFile(const FlacFile&) = delete;
    FlacFile& operator=(const FlacFile&) = delete;
    ~FlacFile() override;

    // bits: 16 or 24.
    bool create(const std::string& path, int channels, int sampleRate, int bits, std::string& error);
    bool write(const float* const* planar, size_t frames, std::string& error) override;
    bool commit(std::string& error) override;

    // What libsndfile's virtual I/O reaches: the temporary file, a position in it
    // and the first failure.
    struct Sink {
        AtomicFile file;
        uint64_t position = 0;
        uint64_t length = 0;
        std::string error;
    };

private:
    void close();

    Sink sink_;
    sf_private_tag* encoder_ = nullptr;
    int channels_ = 0;
    int bits_ = 16;
    std::vector<int32_t> buffer_;
};

}  // namespace host
