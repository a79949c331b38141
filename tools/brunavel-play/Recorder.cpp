/*
 * Moves audio from the callback to WAV files through a ring, so that disk time is spent on a
 * separate thread. `start` creates the files, empties the ring and starts that thread; `drain`
 * polls the ring and has each chunk split into planes for the files. `stop` joins the thread
 * before it touches the files, since they belong to the writer while it runs. On the failure path
 * and the stop path alike, `finishFiles` cuts the files to one length.
 */
#include "tools/brunavel-play/Recorder.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>

namespace {

// Seconds of audio the ring holds: the writer may stall this long on a slow disk
// before the recording drops frames.
constexpr size_t kRingSeconds = 4;
// The ring is sized before a sample rate is given, so it assumes this one: 4 * 192000 = 768000
// frames, which last 16 seconds at 48000 Hz.
constexpr int kRingRate = 192000;
constexpr size_t kChunkFrames = 4096;

}  // namespace

Recorder::Recorder(int pairs, size_t maxBlockFrames)
    : pairs_(pairs), ring_(size_t(2 + 2 * pairs), std::max(kRingSeconds * kRingRate, 4 * maxBlockFrames)) {
    interleaved_.resize(kChunkFrames * ring_.channels());
    planar_.assign(ring_.channels(), std::vector<float>(kChunkFrames));
}

Recorder::~Recorder() {
    // Destroying a joinable std::thread ends the program, so the writer is joined here even if
    // nobody called `stop`.
    std::string ignored;
    stop(ignored);
}

bool Recorder::start(const std::string& mixPath, const std::string& stemsFolder, int sampleRate,
                     std::string& error) {
    // After a write error `active_` is already false but the thread is still joinable; `stop` has
    // to run before a new start.
    if (recording() || writer_.joinable()) {
        error = "already recording";
        return false;
    }
    files_.clear();
    std::vector<std::string> paths{mixPath};
    if (!stemsFolder.empty()) {
        std::error_code failed;
        std::filesystem::create_directories(stemsFolder, failed);
        if (failed) {
            error = stemsFolder + ": cannot create the folder: " + failed.message();
            return false;
        }
        for (int pair = 0; pair < pairs_; ++pair)
            paths.push_back(stemsFolder + "/instrument-" + std::to_string(pair) + ".wav");
    }
    for (const std::string& path : paths) {
        files_.push_back(std::make_unique<RecordingFile>());
        if (!files_.back()->create(path, sampleRate, error)) {
            files_.clear();
            return false;
        }
    }
    error_.clear();
    failed_.store(false);
    written_.store(0);
    stopWriter_.store(false);
    // Frames left from an earlier recording would start this one.
    std::vector<float> discard(kChunkFrames * ring_.channels());
    while (ring_.pop(discard.data(), kChunkFrames) > 0) {
    }
    active_.store(true, std::memory_order_release);
    writer_ = std::thread([this] { drain(); });
    return true;
}

void Recorder::drain() {
    while (!stopWriter_.load(std::memory_order_acquire)) {
        if (!writeAvailable(error_)) {
            // The callback stops pushing first. `error_` is complete before the release store to
            // `failed_` below, so a thread that sees the flag may read the text.
            active_.store(false, std::memory_order_release);
            // The files are made whole at once, not at some later stop.
            std::string ignored;
            finishFiles(ignored);
            failed_.store(true, std::memory_order_release);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Stopped: what the callback pushed before it saw the stop is still written.
    if (!writeAvailable(error_)) failed_.store(true, std::memory_order_release);
}

bool Recorder::writeAvailable(std::string& error) {
    const size_t channels = ring_.channels();
    for (;;) {
        const size_t frames = ring_.pop(interleaved_.data(), kChunkFrames);
        if (frames == 0) return true;
        for (size_t n = 0; n < frames; ++n)
            for (size_t c = 0; c < channels; ++c) planar_[c][n] = interleaved_[n * channels + c];
        // Without stems there is one file and the remaining planes go unused. With them, file 2
        // (`instrument-1`) takes channels 4 and 5.
        for (size_t f = 0; f < files_.size(); ++f)
            if (!files_[f]->write(planar_[2 * f].data(), planar_[2 * f + 1].data(), frames, error)) return false;
        written_.fetch_add(frames, std::memory_order_relaxed);
    }
}

bool Recorder::stop(std::string& error) {
    active_.store(false, std::memory_order_release);
    if (!writer_.joinable()) return true;
    stopWriter_.store(true, std::memory_order_release);
    writer_.join();
    bool ok = !failed_.load();
    if (!ok) error = error_;
    std::string why;
    if (!finishFiles(why) && ok) {
        error = why;
        ok = false;
    }
    files_.clear();
    return ok;
}

bool Recorder::finishFiles(std::string& error) {
    uint64_t common = UINT64_MAX;
    for (const auto& file : files_) common = std::min(common, file->frames());
    bool ok = true;
    // `finish` stands left of `&&` so that every file is closed even after one has failed.
    for (const auto& file : files_) ok = file->finish(common, error) && ok;
    written_.store(common == UINT64_MAX ? 0 : common, std::memory_order_relaxed);
    return ok;
}
