// brunavel-play: the instrument played live, without a DAW.
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "tools/brunavel-play/AudioOutput.h"
#include "tools/brunavel-play/MidiInput.h"
#include "tools/brunavel-play/PlayEngine.h"
#include "tools/brunavel-play/PlayOptions.h"
#include "tools/brunavel-play/PlaySettings.h"
#include "tools/brunavel-play/PlayController.h"
#include "tools/brunavel-play/PlayWindow.h"

namespace {

// Exit status for bad options and failed setup, and also for a recording that could not be
// finished cleanly at the end.
constexpr int kBadInput = 2;
constexpr int kAudioLost = 3;
// Without a callback this long, the audio system has dropped us (a JACK server gone).
constexpr double kSilentSeconds = 2.0;

// A signal handler may do very little, so it only sets this flag; the main loop polls it and then
// shuts down in the normal order.
volatile std::sig_atomic_t stopRequested = 0;

void requestStop(int) { stopRequested = 1; }

// The folder with brunavel.so, presets/ and sound/: next to this program (a build
// folder), else the one it was installed into.
std::string pluginFolder() {
    char path[PATH_MAX] = {};
    // readlink does not terminate the string, so the length it returns is used. If it fails, the
    // relative fallback makes the folder ".".
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    const std::string self = length > 0 ? std::string(path, size_t(length)) : "./brunavel-play";
    const std::string beside = self.substr(0, self.find_last_of('/'));
    const std::string installed = BRUNAVEL_VST_DIR;
    const bool besideHasPlugin = access((beside + "/brunavel.so").c_str(), F_OK) == 0;
    // The installed folder wins only when it has the plug-in and the program's own folder does
    // not. With neither, the own folder is returned and loading from it reports the error.
    return besideHasPlugin || access((installed + "/brunavel.so").c_str(), F_OK) != 0 ? beside : installed;
}

// Ten marks of 6 dB each, from -60 dB up to full scale. A peak of 0.5 is about -6 dB, (−6 + 60) /
// 6 = 9, so nine marks; silence gives none and anything above 1.0 stays at ten. Zero is handled
// apart because its logarithm is minus infinity.
std::string meter(float peak) {
    const double db = peak > 0.0f ? 20.0 * std::log10(peak) : -60.0;
    const int bars = int(std::lround(std::clamp((db + 60.0) / 6.0, 0.0, 10.0)));
    return std::string(size_t(bars), '#') + std::string(size_t(10 - bars), '.');
}

void printStatus(PlayEngine& engine, const AudioOutput& output) {
    const Transport& t = engine.transport();
    // Beats count from 0 while the display counts from 1: in 4/4, beat position 9.5 is shown as
    // bar 3, beat 2.
    const double beats = t.positionBeats();
    std::string line = "\r" + std::string(t.playing() ? "playing" : "stopped") + "  bar " +
                       std::to_string(int(beats / t.meter()) + 1) + "." + std::to_string(int(beats) % t.meter() + 1) +
                       "  " + std::to_string(int(std::lround(t.tempo()))) + " bpm ";
    for (int pair = 0; pair < engine.pairs(); ++pair) line += " " + meter(engine.takePeak(pair));
    if (engine.recorder().recording())
        line += "  REC " + std::to_string(engine.recorder().framesWritten() / uint64_t(engine.sampleRate())) + " s";
    if (output.xruns()) line += "  xruns " + std::to_string(output.xruns());
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

}  // namespace

int main(int argc, char** argv) {
    PlayOptions options;
    std::string error;
    const std::string settingsPath = playSettings::defaultPath();
    // Unreadable settings do not stop the program. The options are reset because a failed load may
    // have filled in some of them.
    if (!playSettings::load(settingsPath, options, error)) {
        std::fprintf(stderr, "brunavel-play: %s\n", error.c_str());
        options = PlayOptions();
    }
    // Parsed on top of the loaded settings, so what the command line gives replaces what was
    // remembered.
    switch (parsePlayOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
    case PlayParse::Help:
        std::fputs(playUsage().c_str(), stdout);
        return 0;
    case PlayParse::Error:
        std::fprintf(stderr, "brunavel-play: %s\n", error.c_str());
        return kBadInput;
    case PlayParse::Run:
        break;
    }
    if (options.listDevices) {
        std::string text;
        if (!AudioOutput::listDevices(options.audio, text, error)) {
            std::fprintf(stderr, "brunavel-play: %s\n", error.c_str());
            return kBadInput;
        }
        std::fputs(text.c_str(), stdout);
        return 0;
    }
    const bool jackMidi = options.audio == "jack";
    if (options.midiIn == "list") {
        std::string text;
        if (!MidiInput::listPorts(jackMidi, text, error)) {
            std::fprintf(stderr, "brunavel-play: %s\n", error.c_str());
            return kBadInput;
        }
        std::fputs(text.c_str(), stdout);
        return 0;
    }
    // Installed before the slow setup. A signal that arrives during it is seen when the loop is
    // first tested, and the shutdown below still runs.
    struct sigaction stop {};
    stop.sa_handler = requestStop;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGINT, &stop, nullptr);
    sigaction(SIGTERM, &stop, nullptr);

    const std::string folder = pluginFolder();
    // Declared before the controller, the MIDI input, the output and the window, so it is
    // destroyed after them on the early returns as well.
    PlayEngine engine(options.tempo, options.meter);
    PlayController controller(engine, folder + "/presets", options.record, options.stems);
    // The default goes into a separate variable and `options.preset` stays empty, which lets the
    // end of the program tell a chosen preset from the default.
    const std::string preset = options.preset.empty() ? folder + "/presets/ensemble.fxp" : options.preset;
    if (!engine.load(options.plugin.empty() ? folder + "/brunavel.so" : options.plugin, error)) {
        std::fprintf(stderr, "brunavel-play: %s\n", error.c_str());
        return kBadInput;
    }
    // Seeded before the preset, whose loading composes: the same seed gives the same piece.
    if (options.seedGiven) controller.setSeed(options.seed);
    if (!controller.loadPreset(preset, error)) {
        std::fprintf(stderr, "brunavel-play: %s\n", error.c_str());
        return kBadInput;
    }
    MidiInput midi;
    if (!options.midiIn.empty()) {
        if (!midi.open(jackMidi, options.midiIn, error)) {
            std::fprintf(stderr, "brunavel-play: %s\n", error.c_str());
            return kBadInput;
        }
        // Attached while no audio callback is running yet; the output starts further down.
        engine.attachMidi(midi.ring());
        std::fprintf(stderr, "brunavel-play: MIDI from %s; keys start the music and transpose it\n",
                     midi.portName().c_str());
    }
    std::unique_ptr<AudioOutput> output =
        AudioOutput::start(engine, options.audio, options.device, options.bufferFrames, error);
    if (!output) {
        std::fprintf(stderr, "brunavel-play: %s\n", error.c_str());
        return kBadInput;
    }
    std::fprintf(stderr, "brunavel-play: %s\n", output->description().c_str());
    // Recording begins after the output has settled the sample rate but before playing is
    // requested below, so the start of bar 1 is not missed.
    if (!options.record.empty() && !controller.startRecording(error)) {
        std::fprintf(stderr, "brunavel-play: %s\n", error.c_str());
        return kBadInput;
    }
    std::unique_ptr<PlayWindow> window;
    if (options.window) {
        window = PlayWindow::open(engine, controller, error);
        if (!window) {
            std::fprintf(stderr, "brunavel-play: %s\n", error.c_str());
            return kBadInput;
        }
    }
    engine.transport().requestPlaying(true);

    int status = 0;
    // The status line rewrites itself; into a file or pipe it would only pile up.
    const bool statusLine = !options.window && isatty(STDERR_FILENO);
    const auto started = std::chrono::steady_clock::now();
    uint64_t lastCallbacks = 0;
    bool midiGone = false;
    int midiChecks = 0;
    // Counting from the start gives the first callback the same two seconds of grace as later
    // ones.
    auto lastProgress = started;
    // The window's controls want a quick idle; the terminal only a status line.
    const auto period = std::chrono::milliseconds(window ? 20 : 100);
    int ticks = 0;
    while (!stopRequested) {
        std::this_thread::sleep_for(period);
        const auto now = std::chrono::steady_clock::now();
        if (window) {
            if (!window->idle()) break;
            // True on one tick only, about a second in (50 * 20 ms), which leaves the window time
            // to draw itself.
            if (!options.screenshot.empty() && ++ticks == 50) {
                if (window->writePng(options.screenshot, error))
                    std::fprintf(stderr, "brunavel-play: wrote %s\n", options.screenshot.c_str());
                else
                    std::fprintf(stderr, "brunavel-play: no screenshot: %s\n", error.c_str());
            }
        }
        if (options.seconds > 0.0 && std::chrono::duration<double>(now - started).count() >= options.seconds) break;
        // The callback count is the sign of life. A tick without a new callback is normal, as a
        // block of 4096 frames at 48000 Hz lasts 85 ms and a window tick 20 ms, so only a long
        // silence or a stream that no longer runs ends the program.
        if (output->callbacks() != lastCallbacks) {
            lastCallbacks = output->callbacks();
            lastProgress = now;
        } else if (std::chrono::duration<double>(now - lastProgress).count() > kSilentSeconds || !output->running()) {
            std::fprintf(stderr, "\nbrunavel-play: the audio stopped (the audio server went away?); stopping\n");
            status = kAudioLost;
            break;
        }
        // The port is looked up about once a second, 50 ticks of 20 ms or 10 of 100 ms, and
        // `midiGone` keeps the message from repeating.
        if (!options.midiIn.empty() && !midiGone && ++midiChecks % (window ? 50 : 10) == 0 && !midi.stillThere()) {
            midiGone = true;
            std::fprintf(stderr, "\nbrunavel-play: the MIDI port %s went away; playing on without it\n",
                         midi.portName().c_str());
        }
        if (engine.recorder().failed()) {
            std::string why;
            engine.recorder().stop(why);
            std::fprintf(stderr, "\nbrunavel-play: recording stopped: %s; the audio so far is kept\n", why.c_str());
        }
        if (statusLine) printStatus(engine, *output);
    }
    if (statusLine) std::fputs("\n", stderr);
    // The window works on the engine and the controller, so it goes before either is taken down.
    window.reset();
    engine.transport().requestPlaying(false);
    // After this no callback pushes into the recorder's ring or runs the engine, which both the
    // recorder's `stop` and `shutDown` below depend on.
    output->stop();
    options.tempo = engine.transport().tempo();
    // A preset chosen in the window is remembered too; the factory default is not written down.
    if (!options.preset.empty() || controller.presetPath() != preset)
        options.preset = std::filesystem::absolute(controller.presetPath()).string();
    // Failing to save is reported but leaves the exit status alone.
    if (!playSettings::save(settingsPath, options, error))
        std::fprintf(stderr, "brunavel-play: settings not kept: %s\n", error.c_str());
    // Drains what the last callbacks left in the ring and sets the final file lengths, so the
    // frame count printed below is what the files hold.
    if (!engine.recorder().stop(error)) {
        std::fprintf(stderr, "brunavel-play: recording: %s\n", error.c_str());
        status = kBadInput;
    }
    engine.shutDown();
    std::fprintf(stderr, "brunavel-play: stopped; %llu frames recorded, %llu dropped, %llu xruns\n",
                 static_cast<unsigned long long>(engine.recorder().framesWritten()),
                 static_cast<unsigned long long>(engine.recorder().droppedFrames()),
                 static_cast<unsigned long long>(output->xruns()));
    return status;
}
