// Writes small WAV files for the tests, with knobs for every header field the
// reader checks and for the chunk layouts real files show.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct ExtraChunk {
    std::string id;  // four characters
    std::vector<uint8_t> body;
};

struct WavLayout {
    uint16_t formatTag = 1;
    uint16_t channels = 1;
    uint32_t rate = 44100;
    uint16_t bits = 16;
    std::optional<uint16_t> blockAlign;  // channels * bits / 8 unless set
    std::optional<uint32_t> fmtBytes;    // "fmt " cut or zero-padded to this size
    std::vector<ExtraChunk> beforeFmt;
    std::vector<ExtraChunk> beforeData;
    std::vector<ExtraChunk> afterData;
    std::optional<uint32_t> declaredDataBytes;  // the data chunk's size field
    std::optional<uint32_t> declaredRiffBytes;  // the RIFF chunk's size field
};

// Interleaved samples, one per channel per frame.
std::vector<uint8_t> pcm16(const std::vector<int16_t>& samples);
std::vector<uint8_t> pcm8(const std::vector<uint8_t>& samples);
// A mono 16-bit run of frames at a constant value.
std::vector<uint8_t> constant16(size_t frames, int16_t value);

std::vector<uint8_t> wavBytes(const WavLayout& layout, const std::vector<uint8_t>& data);

// A fresh folder below the system's temporary folder, removed with everything in
// it. Paths and names are UTF-8, as everywhere in our code.
class TempDir {
public:
    TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();

    const std::string& path() const { return root; }
    // Writes the bytes to <root>/<name> (creating folders) and answers the full path.
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) const;

private:
    std::string root;
};
