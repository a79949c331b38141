#include "tools/brunavel-play/AudioOutput.h"

#include <chrono>

#include <jack/jack.h>

namespace {

RtAudio::Api apiNamed(const std::string& name) {
    if (name == "jack") return RtAudio::UNIX_JACK;
    if (name == "alsa") return RtAudio::LINUX_ALSA;
    if (name == "pulse") return RtAudio::LINUX_PULSE;
    return RtAudio::UNSPECIFIED;
}

// RtAudio reports failures by exception and also prints them; we report them ourselves.
void quiet(RtAudioError::Type, const std::string&) {}

std::unique_ptr<RtAudio> openSystem(const std::string& audio, std::string& error) {
    try {
        auto system = std::make_unique<RtAudio>(apiNamed(audio));
        system->showWarnings(false);
        if (system->getDeviceCount() == 0) {
            error = audio.empty() ? std::string("no audio device on JACK, ALSA or PulseAudio")
                                  : audio + ": no audio device";
            error += " (is the server running, or the card present?)";
            return nullptr;
        }
        return system;
    } catch (const RtAudioError& e) {
        error = (audio.empty() ? std::string("audio") : audio) + ": " + e.getMessage();
        return nullptr;
    }
}

}  // namespace

AudioOutput::~AudioOutput() { stop(); }

bool AudioOutput::listDevices(const std::string& audio, std::string& text, std::string& error) {
    std::unique_ptr<RtAudio> system = openSystem(audio, error);
    if (!system) return false;
    text = RtAudio::getApiDisplayName(system->getCurrentApi()) + " output devices:\n";
    for (unsigned int d = 0; d < system->getDeviceCount(); ++d) {
        const RtAudio::DeviceInfo info = system->getDeviceInfo(d);
        if (!info.probed || info.outputChannels == 0) continue;
        text += "  " + std::to_string(d) + ": " + info.name + " (" + std::to_string(info.outputChannels) +
                " channels" + (info.isDefaultOutput ? ", default" : "") + ")\n";
    }
    return true;
}

bool AudioOutput::start(const std::string& audio, const std::string& device, uint32_t bufferFrames,
                        std::string& error) {
    audio_ = openSystem(audio, error);
    if (!audio_) return false;
    const bool jack = audio_->getCurrentApi() == RtAudio::UNIX_JACK;
    RtAudio::StreamParameters parameters;
    parameters.deviceId = audio_->getDefaultOutputDevice();
    if (!device.empty()) {
        bool found = false;
        for (unsigned int d = 0; d < audio_->getDeviceCount() && !found; ++d) {
            const RtAudio::DeviceInfo info = audio_->getDeviceInfo(d);
            if (info.outputChannels == 0) continue;
            found = device == std::to_string(d) || info.name.find(device) != std::string::npos;
            if (found) parameters.deviceId = d;
        }
        if (!found) {
            error = "--device " + device + ": no such output device (see --list-devices)";
            return false;
        }
    }
    channels_ = jack ? 2 + 2 * engine_.pairs() : 2;
    parameters.nChannels = unsigned(channels_);
    RtAudio::StreamOptions options;
    options.streamName = kClientName;
    // JACK: the stems are ports of their own; only the mix is connected, below.
    options.flags = RTAUDIO_NONINTERLEAVED | (jack ? RTAUDIO_JACK_DONT_CONNECT : 0);
    const RtAudio::DeviceInfo info = audio_->getDeviceInfo(parameters.deviceId);
    unsigned int rate = info.preferredSampleRate ? info.preferredSampleRate : 48000;
    unsigned int frames = bufferFrames;
    try {
        audio_->openStream(&parameters, nullptr, RTAUDIO_FLOAT32, rate, &frames, &AudioOutput::callback, this,
                           &options, &quiet);
        // Before the first callback, which comes with startStream.
        engine_.prepare(audio_->getStreamSampleRate(), std::max(frames, 1u));
        audio_->startStream();
    } catch (const RtAudioError& e) {
        error = info.name + ": " + e.getMessage();
        return false;
    }
    if (jack) connectMix();
    description_ = RtAudio::getApiDisplayName(audio_->getCurrentApi()) + ", " + info.name + ", " +
                   std::to_string(audio_->getStreamSampleRate()) + " Hz, " + std::to_string(frames) +
                   " frames a block";
    return true;
}

// RtAudio leaves the ports unconnected with JACK_DONT_CONNECT; the mix goes to the
// first two physical playback ports, as a musician expects to hear it at once.
void AudioOutput::connectMix() {
    jack_client_t* client = jack_client_open("brunavel-play-connect", JackNoStartServer, nullptr);
    if (!client) return;
    const char** playback =
        jack_get_ports(client, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput | JackPortIsPhysical);
    for (int c = 0; playback && playback[c] && c < 2; ++c)
        jack_connect(client, (std::string(kClientName) + ":outport " + std::to_string(c)).c_str(), playback[c]);
    jack_free(playback);
    jack_client_close(client);
}

bool AudioOutput::running() { return audio_ && audio_->isStreamOpen() && audio_->isStreamRunning(); }

void AudioOutput::stop() {
    if (!audio_) return;
    try {
        if (audio_->isStreamRunning()) audio_->stopStream();
        if (audio_->isStreamOpen()) audio_->closeStream();
    } catch (const RtAudioError&) {
        // A server that went away has closed the stream already.
    }
    audio_.reset();
}

int AudioOutput::callback(void* output, void*, unsigned int frames, double, RtAudioStreamStatus status, void* self) {
    auto& out = *static_cast<AudioOutput*>(self);
    if (status & RTAUDIO_OUTPUT_UNDERFLOW) out.xruns_.fetch_add(1, std::memory_order_relaxed);
    auto* planes = static_cast<float*>(output);
    for (int c = 0; c < out.channels_; ++c) out.planes_[size_t(c)] = planes + size_t(c) * frames;
    const int64_t now =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    out.engine_.process(out.planes_.data(), out.channels_, frames, now);
    out.callbacks_.fetch_add(1, std::memory_order_relaxed);
    return 0;
}
