/*
 * Plays the engine on a sound device through RtAudio. `open` gets a system from `openSystem`,
 * picks the device, opens the stream and prepares the engine with the rate and block size that
 * came out of it, then starts the stream. From then on RtAudio calls `callback` on its own thread,
 * which hands the two channel buffers to `render`. `stop` ends the callbacks and drops the system,
 * and the destructor relies on it.
 */
#include "tools/brunavel-play/RtAudioOutput.h"

namespace {

RtAudio::Api apiNamed(const std::string& name) { return name == "alsa" ? RtAudio::LINUX_ALSA : RtAudio::LINUX_PULSE; }

// RtAudio reports failures by exception and also prints them; we report them ourselves.
void quiet(RtAudioError::Type, const std::string&) {}

std::unique_ptr<RtAudio> openSystem(const std::string& audio, std::string& error) {
    try {
        auto system = std::make_unique<RtAudio>(apiNamed(audio));
        system->showWarnings(false);
        // RtAudio falls back to another compiled API when the one asked for is not built in, so
        // the API it ended up with is checked too.
        if (system->getCurrentApi() != apiNamed(audio) || system->getDeviceCount() == 0) {
            error = audio + ": no audio device (is the server running, or the card present?)";
            return nullptr;
        }
        return system;
    } catch (const RtAudioError& e) {
        error = audio + ": " + e.getMessage();
        return nullptr;
    }
}

}  // namespace

// The callback uses `this` and `planes_`, so the stream has to end before the members go.
RtAudioOutput::~RtAudioOutput() { stop(); }

bool RtAudioOutput::listDevices(const std::string& audio, std::string& text, std::string& error) {
    std::unique_ptr<RtAudio> system = openSystem(audio, error);
    if (!system) return false;
    text = RtAudio::getApiDisplayName(system->getCurrentApi()) + " output devices:\n";
    for (unsigned int d = 0; d < system->getDeviceCount(); ++d) {
        const RtAudio::DeviceInfo info = system->getDeviceInfo(d);
        // An unprobed device has no usable details, and an input-only one cannot play.
        if (!info.probed || info.outputChannels == 0) continue;
        text += "  " + std::to_string(d) + ": " + info.name + " (" + std::to_string(info.outputChannels) +
                " channels" + (info.isDefaultOutput ? ", default" : "") + ")\n";
    }
    return true;
}

bool RtAudioOutput::open(const std::string& device, uint32_t bufferFrames, std::string& error) {
    audio_ = openSystem(audioName_, error);
    if (!audio_) return false;
    RtAudio::StreamParameters parameters;
    parameters.deviceId = audio_->getDefaultOutputDevice();
    if (!device.empty()) {
        bool found = false;
        for (unsigned int d = 0; d < audio_->getDeviceCount() && !found; ++d) {
            const RtAudio::DeviceInfo info = audio_->getDeviceInfo(d);
            if (info.outputChannels == 0) continue;
            // Either the index that `listDevices` prints or a part of the name, with case
            // counting, selects the device.
            found = device == std::to_string(d) || info.name.find(device) != std::string::npos;
            if (found) parameters.deviceId = d;
        }
        if (!found) {
            error = "--device " + device + ": no such output device (see --list-devices)";
            return false;
        }
    }
    parameters.nChannels = kChannels;
    RtAudio::StreamOptions options;
    options.streamName = kClientName;
    options.flags = RTAUDIO_NONINTERLEAVED;
    const RtAudio::DeviceInfo info = audio_->getDeviceInfo(parameters.deviceId);
    unsigned int rate = info.preferredSampleRate ? info.preferredSampleRate : 48000;
    // RtAudio writes the block size it really got back into `frames`, so the engine and the
    // description use that, not the request.
    unsigned int frames = bufferFrames;
    try {
        audio_->openStream(&parameters, nullptr, RTAUDIO_FLOAT32, rate, &frames, &RtAudioOutput::callback, this,
                           &options, &quiet);
        // Before the first callback, which comes with startStream.
        engine_.prepare(audio_->getStreamSampleRate(), std::max(frames, 1u));
        audio_->startStream();
    } catch (const RtAudioError& e) {
        // `audio_` stays set here; `stop` or the destructor closes what was opened.
        error = info.name + ": " + e.getMessage();
        return false;
    }
    description_ = RtAudio::getApiDisplayName(audio_->getCurrentApi()) + ", " + info.name + ", " +
                   std::to_string(audio_->getStreamSampleRate()) + " Hz, " + std::to_string(frames) +
                   " frames a block";
    return true;
}

bool RtAudioOutput::running() const {
    // RtAudio's state queries are not const.
    RtAudio* audio = audio_.get();
    return audio && audio->isStreamOpen() && audio->isStreamRunning();
}

void RtAudioOutput::stop() {
    if (!audio_) return;
    try {
        if (audio_->isStreamRunning()) audio_->stopStream();
        if (audio_->isStreamOpen()) audio_->closeStream();
    } catch (const RtAudioError&) {
        // A device that went away has closed the stream already.
    }
    audio_.reset();
}

int RtAudioOutput::callback(void* output, void*, unsigned int frames, double, RtAudioStreamStatus status,
                            void* self) {
    auto& out = *static_cast<RtAudioOutput*>(self);
    if (status & RTAUDIO_OUTPUT_UNDERFLOW) out.countXrun();
    auto* planes = static_cast<float*>(output);
    // Non-interleaved output is one channel after the other: with 512 frames the right channel
    // starts at `planes + 512`.
    for (size_t c = 0; c < kChannels; ++c) out.planes_[c] = planes + c * frames;
    out.render(out.planes_.data(), kChannels, frames);
    // Zero tells RtAudio to keep the stream running.
    return 0;
}
