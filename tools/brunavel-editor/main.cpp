// brunavel-editor: a preview host. It loads brunavel.so through the VST 2.x binary
// interface, runs a transport clock so the instruments compose, and shows the
// plug-in's editor in a top-level window, calling its idle every 20 ms.
#include <linux/limits.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <thread>
#include <vector>

#include "HostWindow.h"
#include "PreviewOptions.h"
#include "host/PluginInstance.h"
#include "host/PluginLibrary.h"
#include "host/PresetFile.h"

namespace {

// One block of 512 frames lasts about 11.6 ms at this rate, so each 20 ms turn of the loop in run
// needs one or two blocks to keep up.
constexpr double kSampleRate = 44100.0;
constexpr int32_t kBlock = 512;
constexpr int kMeter = 4;
constexpr auto kIdlePeriod = std::chrono::milliseconds(20);
// The screenshot call of the plug-in (vendor-specific, index "BrSh", ptr = path).
constexpr int32_t kScreenshotCall = vst::fourCC('B', 'r', 'S', 'h');

// A signal handler may portably do little more than write a volatile sig_atomic_t, so requestStop
// only raises this flag and the loop in run does the actual shutdown.
volatile std::sig_atomic_t stopRequested = 0;
void requestStop(int) { stopRequested = 1; }

// brunavel.so next to this program (a build folder), else where it was installed.
std::string defaultPlugin() {
    // readlink does not terminate what it writes; the zeroed buffer and the byte held back from it
    // keep the path a valid string.
    char path[PATH_MAX] = {};
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    const std::string self = length > 0 ? std::string(path, size_t(length)) : "./brunavel-editor";
    // The folder part keeps its slash: "/opt/x/brunavel-editor" gives "/opt/x/brunavel.so".
    // Without a slash, find_last_of returns npos, npos + 1 wraps to 0, and the bare file name is
    // left.
    const std::string beside = self.substr(0, self.find_last_of('/') + 1) + "brunavel.so";
    const std::string installed = std::string(BRUNAVEL_VST_DIR) + "/brunavel.so";
    // When neither file exists the path beside the program is returned, so that is the one run
    // tries to load.
    return access(beside.c_str(), F_OK) == 0 || access(installed.c_str(), F_OK) != 0 ? beside : installed;
}

// Runs the plug-in for one block of the transport starting at position.
void processBlock(host::PluginInstance& plugin, const PreviewOptions& options, uint64_t position, bool first,
                  float** outputs) {
    vst::VstTimeInfo& time = plugin.timeInfo();
    time = {};
    time.samplePos = double(position);
    time.sampleRate = kSampleRate;
    time.tempo = options.tempo;
    // Position in quarter notes: at 120 bpm, frame 44100 is one second and gives 2.0. The bar
    // start below rounds down to a multiple of four, so position 5.5 lies in the bar that starts
    // at 4.0.
    time.ppqPos = double(position) / kSampleRate * options.tempo / 60.0;
    time.barStartPos = std::floor(time.ppqPos / kMeter) * kMeter;
    time.timeSigNumerator = kMeter;
    time.timeSigDenominator = 4;
    // The position advances even when the transport is not playing; only the playing flag tells
    // the plug-in the difference. The changed flag is set for the first block alone.
    time.flags = vst::kVstPpqPosValid | vst::kVstTempoValid | vst::kVstBarsValid | vst::kVstTimeSigValid |
                 (options.playing ? vst::kVstTransportPlaying : 0) | (first ? vst::kVstTransportChanged : 0);
    plugin.processReplacing(nullptr, outputs, kBlock);
    plugin.clearAutomation();
}

// Reads and checks the file first, then hands its chunk to the plug-in. Either failure is reported
// here, so the caller only has to stop.
bool loadPreset(host::PluginInstance& plugin, const std::string& path) {
    host::PresetFile preset;
    std::string why;
    if (!host::PresetFile::load(path, host::kBrunavelId, preset, why)) {
        std::fprintf(stderr, "brunavel-editor: %s: %s\n", path.c_str(), why.c_str());
        return false;
    }
    // effSetChunk takes index 1 for a single program and 0 for a whole bank. An empty chunk is
    // refused before the plug-in is called.
    const bool program = preset.kind == host::PresetFile::Kind::Program;
    if (preset.chunk.empty() || plugin.dispatch(vst::effSetChunk, program ? 1 : 0,
                                                vst::VstIntPtr(preset.chunk.size()), preset.chunk.data()) == 0) {
        std::fprintf(stderr, "brunavel-editor: %s: the plug-in refused the preset\n", path.c_str());
        return false;
    }
    return true;
}

// Returns the exit status: 0 after a normal end or a written screenshot, 2 for any failure on the
// way.
int run(const PreviewOptions& options) {
    std::string why;
    const std::string path = options.plugin.empty() ? defaultPlugin() : options.plugin;
    auto library = host::PluginLibrary::load(path, &why);
    if (!library) {
        std::fprintf(stderr, "brunavel-editor: %s\n", why.c_str());
        return 2;
    }
    // The instance is declared after the library, so it is destroyed first, while the plug-in's
    // code is still loaded.
    auto plugin = host::PluginInstance::create(*library, {2400, kSampleRate, kBlock, {}});
    if (!plugin) {
        std::fprintf(stderr, "brunavel-editor: %s gave no plug-in instance\n", path.c_str());
        return 2;
    }
    plugin->open();
    if (!options.preset.empty() && !loadPreset(*plugin, options.preset)) return 2;
    // A screenshot needs neither the host window nor the running transport, so this branch leaves
    // before both are set up. The preset is already loaded by now.
    if (!options.screenshot.empty()) {
        const bool written = plugin->dispatch(vst::effVendorSpecific, kScreenshotCall, 0,
                                              const_cast<char*>(options.screenshot.c_str())) == 1;
        if (!written) std::fprintf(stderr, "brunavel-editor: could not write %s\n", options.screenshot.c_str());
        return written ? 0 : 2;
    }
    // Rate and block size are set while the plug-in is still inactive, as VST 2 expects;
    // processing starts only afterwards.
    plugin->setSampleRate(float(kSampleRate));
    plugin->setBlockSize(kBlock);
    plugin->setActive(true);
    plugin->dispatch(vst::effStartProcess);

    vst::ERect* rect = nullptr;
    // The plug-in points rect at a record of its own, so there is nothing to free here; a pointer
    // still null means no editor.
    plugin->dispatch(vst::effEditGetRect, 0, 0, &rect);
    if (!rect) {
        std::fprintf(stderr, "brunavel-editor: the plug-in has no editor\n");
        return 2;
    }
    auto window = HostWindow::open(rect->right - rect->left, rect->bottom - rect->top, "Brunavel");
    if (!window) return 2;
    // The window id itself travels in the pointer argument; it is not the address of anything.
    if (plugin->dispatch(vst::effEditOpen, 0, 0, reinterpret_cast<void*>(uintptr_t(window->id()))) != 1) {
        std::fprintf(stderr, "brunavel-editor: the editor could not open its window\n");
        return 2;
    }
    std::printf("editor open in window 0x%x\n", unsigned(window->id()));
    // Through a pipe stdout is buffered, so without the flush a waiting reader would not see the
    // line while the loop runs.
    std::fflush(stdout);

    // Eight planes of 512 floats in one vector, plane 1 starting at index 512. outputs points into
    // it, so audio must not be resized. Every block overwrites the last; the sound is not played.
    std::vector<float> audio(size_t(kBlock) * 8);
    std::vector<float*> outputs;
    for (int i = 0; i < 8; ++i) outputs.push_back(audio.data() + i * kBlock);
    const auto start = std::chrono::steady_clock::now();
    uint64_t position = 0;
    auto tick = start;
    while (!stopRequested && window->pump()) {
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (options.seconds > 0.0 && elapsed >= options.seconds) break;
        // The transport keeps up with the clock.
        while (double(position) < elapsed * kSampleRate) {
            // At 20 ms the clock stands at 882 frames, so blocks starting at 0 and 512 bring the
            // position to 1024. After a stall this runs as many blocks as were missed.
            processBlock(*plugin, options, position, position == 0, outputs.data());
            position += kBlock;
        }
        plugin->dispatch(vst::effEditIdle);
        // Sleeping until a fixed schedule, not for a fixed time, keeps the work of a turn from
        // stretching the period. Late turns follow each other without sleep until the schedule is
        // met.
        tick += kIdlePeriod;
        std::this_thread::sleep_until(tick);
    }
    // The editor closes while its parent window still exists; then processing stops and the
    // plug-in is deactivated, the reverse of the start.
    plugin->dispatch(vst::effEditClose);
    window.reset();
    plugin->dispatch(vst::effStopProcess);
    plugin->setActive(false);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    bool help = false;
    const auto options = parsePreviewOptions(argc, argv, &error, &help);
    // Help is looked at before the options, so a request for it ends with status 0 whether or not
    // options were returned.
    if (help) {
        std::fputs(kPreviewUsage, stdout);
        return 0;
    }
    if (!options) {
        std::fprintf(stderr, "brunavel-editor: %s\n%s", error.c_str(), kPreviewUsage);
        return 2;
    }
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    return run(*options);
}
