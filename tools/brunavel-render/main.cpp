// brunavel-render: renders a piece of the plug-in from the command line.
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "host/Console.h"
#include "host/Utf8Path.h"
#include "tools/brunavel-render/Progress.h"
#include "tools/brunavel-render/RenderOptions.h"
#include "tools/brunavel-render/Renderer.h"

namespace {

constexpr int kBadInput = 2;
constexpr int kInterrupted = 130;

// Set by Ctrl-C or a termination request, so that the render can stop and remove
// its unfinished files instead of dying with them.
volatile std::sig_atomic_t stopRequested = 0;

void requestStop() { stopRequested = 1; }

// Where the plug-in with its presets/ and sound/ is: next to this program (a
// build folder, or the Windows release folder), else the folder it was installed into.
std::string pluginFolder() {
    const auto hasPlugin = [](const std::string& folder) {
        std::error_code ignored;
        return std::filesystem::exists(host::utf8Path(folder + "/" + host::kPluginFileName), ignored);
    };
    const std::string beside = host::programFolder();
    const std::string installed = BRUNAVEL_VST_DIR;
    return hasPlugin(beside) || !hasPlugin(installed) ? beside : installed;
}

double decibels(double level) { return level > 0.0 ? 20.0 * std::log10(level) : -INFINITY; }

void printSummary(const RenderSummary& s) {
    for (size_t i = 0; i < s.instruments.size(); ++i) {
        const InstrumentSummary& in = s.instruments[i];
        const double rms = s.frames ? std::sqrt(in.sumOfSquares / (2.0 * double(s.frames))) : 0.0;
        std::printf("instrument %zu: %d notes, peak %.1f dBFS, RMS %.1f dBFS\n", i, in.notes, decibels(in.peak),
                    decibels(rms));
    }
    const double audio = double(s.frames) / s.sampleRate;
    std::printf("rendered %.1f s of audio in %.2f s: %.1f x real time\n", audio, s.seconds,
                s.seconds > 0.0 ? audio / s.seconds : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
    RenderOptions options;
    std::string error;
    switch (parseRenderOptions(host::programArguments(argc, argv), options, error)) {
    case OptionsResult::Help:
        std::fputs(renderUsage().c_str(), stdout);
        return 0;
    case OptionsResult::Error:
        std::fprintf(stderr, "brunavel-render: %s\n", error.c_str());
        return kBadInput;
    case OptionsResult::Render:
        break;
    }
    host::onStopRequest(requestStop);
    Renderer renderer(options, pluginFolder());
    Progress progress(!options.quiet);
    const bool prepared = renderer.prepare(error);
    for (const std::string& warning : renderer.warnings())
        std::fprintf(stderr, "brunavel-render: warning: %s\n", warning.c_str());
    if (!prepared || !renderer.run(progress, &stopRequested, error)) {
        progress.finish();
        std::fprintf(stderr, "brunavel-render: %s\n", error.c_str());
        return stopRequested ? kInterrupted : kBadInput;
    }
    if (!options.quiet) printSummary(renderer.summary());
    return 0;
}
