// One stereo 24-bit WAV file of a recording, written in place under its name
// while the music plays. Its header is brought up to date after every write, so
// even a file the app never finished (it was killed) describes all the audio
// but the last write. A write that fails (a full disk, a file size limit) keeps
// the whole frames the system took before it, and `finish` cuts the file to them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class RecordingFile {
public:
    RecordingFile() = default;
    RecordingFile(const RecordingFile&) = delete;
    RecordingFile& operator=(const RecordingFile&) = delete;
    ~RecordingFile();

    bool create(const std::string& path, int sampleRate, std::string& error);
    // Appends frames of the two channels; false with the reason when the system
    // took less (what it took stays in the file).
    bool write(const float* left, const float* right, size_t frames, std::string& error);
    // Whole frames the system confirmed.
    uint64_t frames() const { return confirmedBytes_ / kFrameBytes; }
    // Cuts the file to `frames` (no more than it holds), writes the final header
    // and closes it.
    bool finish(uint64_t frames, std::string& error);
    bool isOpen() const { return fd_ >= 0; }

private:
    static constexpr uint64_t kFrameBytes = 6;

    bool writeHeader(uint64_t frames, std::string& error);
    bool fail(const std::string& what, std::string& error);

    int fd_ = -1;
    std::string path_;
    int sampleRate_ = 0;
    uint64_t confirmedBytes_ = 0;  // sample bytes the system took, after the header
    size_t headerBytes_ = 0;
    std::vector<uint8_t> buffer_;
};
