/*
 * Hosts the plug-in and turns each audio callback into plug-in blocks, a stereo mix, peaks and
 * recorder frames. The order is `load`, then `prepare`, then `process`; presets, seed and MIDI
 * also need a loaded plug-in. `process` cuts the callback into slices no longer than the prepared
 * block, and each slice runs MIDI, transport, plug-in and mixing in that order. The control and
 * audio threads meet in the peaks, which are atomics, and in the transport and recorder objects.
 */
#include "tools/brunavel-play/PlayEngine.h"

#include <algorithm>
#include <cmath>

#include "host/PresetFile.h"

namespace {

constexpr int32_t kSeedCall = vst::fourCC('B', 'r', 'S', 'd');
// The largest block handed to the plug-in; bigger device blocks are processed in slices.
constexpr uint32_t kPluginBlock = 4096;

// "a/b/x.so" gives "a/b/", and a bare "x.so" gives "./".
std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

}  // namespace

PlayEngine::PlayEngine(double tempo, int meter) : transport_(tempo, meter) {}

// After this the members go in reverse order of declaration, so the plug-in instance is destroyed
// before the library that holds its code.
PlayEngine::~PlayEngine() { shutDown(); }

bool PlayEngine::load(const std::string& pluginPath, std::string& error) {
    std::string why;
    // A name without a slash gets "./", since the system's loader would otherwise look for it in
    // the library search path and not in the current folder.
    library_ = host::PluginLibrary::load(pluginPath.find('/') == std::string::npos ? "./" + pluginPath : pluginPath,
                                         &why);
    if (!library_) {
        error = pluginPath + ": not a loadable plug-in (" + why + ")";
        return false;
    }
    host::HostSettings settings;
    settings.directory = folderOf(pluginPath);
    plugin_ = host::PluginInstance::create(*library_, settings);
    const vst::AEffect* effect = plugin_ ? plugin_->effect() : nullptr;
    if (!effect || effect->numOutputs < 2) {
        error = pluginPath + ": the plug-in gave no instance with audio outputs";
        return false;
    }
    // Eight outputs make four stereo pairs; an odd last output belongs to no pair and is not
    // mixed.
    pairs_ = effect->numOutputs / 2;
    plugin_->open();
    peaks_ = std::make_unique<std::atomic<float>[]>(size_t(pairs_));
    recorder_ = std::make_unique<Recorder>(pairs_, kPluginBlock);
    return true;
}

bool PlayEngine::loadPreset(const std::string& path, std::string& error) {
    host::PresetFile preset;
    std::string why;
    if (!host::PresetFile::load(path, plugin_->effect()->uniqueID, preset, why)) {
        error = path + ": " + why;
        return false;
    }
    const bool program = preset.kind == host::PresetFile::Kind::Program;
    // Index 1 hands over a single program, 0 a whole bank. A result of 0 is taken as a refusal.
    if (preset.chunk.empty() || plugin_->dispatch(vst::effSetChunk, program ? 1 : 0,
                                                  vst::VstIntPtr(preset.chunk.size()), preset.chunk.data()) == 0) {
        error = path + ": the plug-in refused the " + std::string(program ? "program" : "bank") + " in it";
        return false;
    }
    if (program && !preset.name.empty()) plugin_->setProgramName(preset.name);
    return true;
}

void PlayEngine::setSeed(uint32_t seed) { plugin_->vendorSpecific(kSeedCall, vst::VstIntPtr(seed)); }

void PlayEngine::prepare(double sampleRate, uint32_t maxBlockFrames) {
    sampleRate_ = sampleRate;
    // Kept within 1 and kPluginBlock: a device block of 10000 becomes 4096. It must not be 0, or
    // the loop in `process` would never advance.
    maxBlock_ = std::min(std::max(maxBlockFrames, 1u), kPluginBlock);
    plugin_->settings().sampleRate = sampleRate;
    plugin_->settings().blockSize = int32_t(maxBlock_);
    plugin_->setSampleRate(float(sampleRate));
    plugin_->setBlockSize(int32_t(maxBlock_));
    // Outputs come first, then inputs, with at least one input buffer even for a plug-in that has
    // none: 8 outputs and 0 inputs give 9 buffers. The pointer lists below point into these
    // vectors, so they must be rebuilt whenever this is reassigned.
    buffers_.assign(size_t(plugin_->effect()->numOutputs + std::max(plugin_->effect()->numInputs, 1)),
                    std::vector<float>(maxBlock_));
    outputPointers_.clear();
    inputPointers_.clear();
    for (int32_t o = 0; o < plugin_->effect()->numOutputs; ++o) outputPointers_.push_back(buffers_[size_t(o)].data());
    for (size_t i = size_t(plugin_->effect()->numOutputs); i < buffers_.size(); ++i)
        inputPointers_.push_back(buffers_[i].data());
    interleaved_.assign(size_t(maxBlock_) * recorder_->channels(), 0.0f);
    plugin_->setActive(true);
    plugin_->dispatch(vst::effStartProcess);
    active_ = true;
}

void PlayEngine::shutDown() {
    if (recorder_) {
        std::string ignored;
        recorder_->stop(ignored);
    }
    // The flag lets this run twice, as when the destructor follows an explicit call. Callbacks
    // must have ended before, as nothing here waits for a running `process`.
    if (active_) {
        plugin_->dispatch(vst::effStopProcess);
        plugin_->setActive(false);
        active_ = false;
    }
}

// Reading and resetting are one atomic step. Relaxed order is enough because no other data is
// published through the peak.
float PlayEngine::takePeak(int pair) { return peaks_[size_t(pair)].exchange(0.0f, std::memory_order_relaxed); }

void PlayEngine::attachMidi(SpscRing<MidiMessage>& ring) {
    midi_.attach(&ring);
    // The trigger parameter stores 0 for "MIDI trigger on".
    plugin_->setParameter(1, 0.0f);
}

void PlayEngine::process(float* const* outputs, int channels, uint32_t frames, int64_t nowNanos) {
    midi_.collect(nowNanos, frames, sampleRate_);
    // MIDI was collected once for the whole callback; each slice then picks its part by offset.
    // With a limit of 4096, 10000 frames run as 4096, 4096 and 1808.
    for (uint32_t done = 0; done < frames;) {
        const uint32_t slice = std::min(frames - done, maxBlock_);
        processSlice(outputs, channels, done, slice);
        done += slice;
    }
}

void PlayEngine::processSlice(float* const* outputs, int channels, uint32_t offset, uint32_t frames) {
    // Read once, so that the transport's flag and the push at the end agree even if recording
    // changes during the slice.
    const bool recording = recorder_->recording();
    // Filled before and advanced after processing, so the plug-in sees the position of the slice's
    // first frame.
    transport_.fill(plugin_->timeInfo(), sampleRate_, recording);
    if (vst::VstEvents* events = midi_.slice(offset, frames)) plugin_->processEvents(events);
    plugin_->processReplacing(inputPointers_.data(), outputPointers_.data(), int32_t(frames));
    transport_.advance(frames, sampleRate_);

    // Only the device buffers are shifted by the offset; the plug-in's own buffers start at 0 for
    // every slice.
    float* left = outputs[0] + offset;
    float* right = outputs[1] + offset;
    std::fill_n(left, frames, 0.0f);
    std::fill_n(right, frames, 0.0f);
    const size_t stride = recorder_->channels();
    for (int pair = 0; pair < pairs_; ++pair) {
        const float* l = outputPointers_[size_t(2 * pair)];
        const float* r = outputPointers_[size_t(2 * pair + 1)];
        float peak = 0.0f;
        for (uint32_t n = 0; n < frames; ++n) {
            left[n] += l[n];
            right[n] += r[n];
            peak = std::max({peak, std::fabs(l[n]), std::fabs(r[n])});
            // Channels 0 and 1 of each frame are left for the mix, so pair 1 of frame 1 with a
            // stride of 10 starts at 1 * 10 + 2 + 2 = 14. The recorder's channel count must
            // therefore be at least 2 + 2 * pairs_.
            interleaved_[n * stride + size_t(2 + 2 * pair)] = l[n];
            interleaved_[n * stride + size_t(3 + 2 * pair)] = r[n];
        }
        if (peak > peaks_[size_t(pair)].load(std::memory_order_relaxed))
            peaks_[size_t(pair)].store(peak, std::memory_order_relaxed);
        // Pair 0 needs 4 device channels and pair 3 needs 10; a pair that does not fit is heard in
        // the mix only.
        if (channels >= 2 + 2 * (pair + 1)) {
            std::copy_n(l, frames, outputs[2 + 2 * pair] + offset);
            std::copy_n(r, frames, outputs[3 + 2 * pair] + offset);
        }
    }
    if (!recording) return;
    // The mix is complete only after the last pair has been added, so its two channels are filled
    // in here.
    for (uint32_t n = 0; n < frames; ++n) {
        interleaved_[n * stride] = left[n];
        interleaved_[n * stride + 1] = right[n];
    }
    recorder_->push(interleaved_.data(), frames);
}
