// Recording while playing: the audio callback pushes each block (the mix and,
// with stems, the four instrument pairs) into a ring; a writer thread drains it
// into WAV files. The callback never touches the disk and never waits; a write
// error (a full disk) stops the recording, and every file keeps the frames that
// all of them hold, as a valid WAV file.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tools/brunavel-play/RecordingFile.h"
#include "tools/brunavel-play/SpscRing.h"

class Recorder {
public:
    // `pairs` stereo pairs come after the mix in every pushed frame.
    Recorder(int pairs, size_t maxBlockFrames);
    ~Recorder();

    // Control thread. Stems go to stemsFolder/instrument-N.wav when it is not empty.
    bool start(const std::string& mixPath, const std::string& stemsFolder, int sampleRate, std::string& error);
    // Writes what is left in the ring and finishes the files; false with the reason
    // of a write error met while recording.
    bool stop(std::string& error);
    bool recording() const { return active_.load(std::memory_order_acquire); }
    uint64_t droppedFrames() const { return ring_.droppedFrames(); }
    uint64_t framesWritten() const { return written_.load(std::memory_order_relaxed); }
    // A write error ends the recording at once; the control thread asks for the reason.
    bool failed() const { return failed_.load(std::memory_order_acquire); }

    // Audio thread: interleaved frames of (2 + 2 * pairs) channels.
    void push(const float* interleaved, size_t frames) {
        if (active_.load(std::memory_order_acquire)) ring_.push(interleaved, frames);
    }
    size_t channels() const { return ring_.channels(); }

private:
    void drain();
    bool writeAvailable(std::string& error);
    // Cuts every file to the frames all of them hold and closes them.
    bool finishFiles(std::string& error);

    const int pairs_;
    SpscRing<float> ring_;
    std::vector<std::unique_ptr<RecordingFile>> files_;  // the mix first, then the stems
    std::vector<float> interleaved_;
    std::vector<std::vector<float>> planar_;
    std::thread writer_;
    std::atomic<bool> active_{false};
    std::atomic<bool> stopWriter_{false};
    std::atomic<bool> failed_{false};
    std::atomic<uint64_t> written_{0};
    std::string error_;
};
