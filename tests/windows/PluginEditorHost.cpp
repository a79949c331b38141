// A Windows host for the plug-in's editor under Wine: loads brunavel.dll through the
// host library as a DAW does, opens the editor in the test host window and calls
// effEditIdle from its idle. On REPORT.quit it closes the editor and writes REPORT:
// the last value the plug-in automated for each parameter and what its sample slots
// hold. With --screenshot it only asks the plug-in for a picture of its editor.
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "TestHostWindow.h"
#include "host/PluginInstance.h"
#include "host/PluginLibrary.h"
#include "host/PresetFile.h"
#include "plugin/SampleSlotReport.h"

namespace {

// The screenshot call of the plug-in (vendor-specific, index "BrSh", ptr = path).
constexpr int32_t kScreenshotCall = vst::fourCC('B', 'r', 'S', 'h');

bool loadPreset(host::PluginInstance& plugin, const std::string& path) {
    host::PresetFile preset;
    std::string why;
    if (!host::PresetFile::load(path, host::kBrunavelId, preset, why)) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), why.c_str());
        return false;
    }
    const bool program = preset.kind == host::PresetFile::Kind::Program;
    return !preset.chunk.empty() && plugin.dispatch(vst::effSetChunk, program ? 1 : 0,
                                                    vst::VstIntPtr(preset.chunk.size()), preset.chunk.data()) != 0;
}

void writeReport(const std::string& path, host::PluginInstance& plugin) {
    std::ofstream out(path, std::ios::binary);  // plain newlines for the Linux side
    std::map<int32_t, float> last;
    for (const auto& change : plugin.automation()) last[change.index] = change.value;
    for (const auto& [index, value] : last) out << "param " << index << ' ' << value << '\n';
    // Slots as the fake instrument's host reports them: 0 for sound, 999 for a file that gave none.
    SampleSlotReport slot{};
    for (int which = 0; plugin.vendorSpecific(SampleSlotReport::kCall, which, &slot) == 1; ++which) {
        if (slot.file[0])
            out << "slot " << which / 4 << ' ' << which % 4 << ' ' << (slot.loaded ? 0 : 999) << ' ' << slot.file << '\n';
        slot = {};
    }
}

struct Options {
    std::string plugin, preset, screenshot, report;
};

// PLUGIN [--preset FXP] (--screenshot PNG | REPORT); null for anything else.
std::optional<Options> parse(const std::vector<std::string>& args) {
    Options options;
    std::size_t i = 0;
    if (i < args.size()) options.plugin = args[i++];
    if (i + 1 < args.size() && args[i] == "--preset") {
        options.preset = args[i + 1];
        i += 2;
    }
    if (i + 1 < args.size() && args[i] == "--screenshot") {
        options.screenshot = args[i + 1];
        i += 2;
    } else if (i < args.size()) {
        options.report = args[i++];
    }
    if (options.plugin.empty() || i != args.size() || (options.screenshot.empty() && options.report.empty()))
        return std::nullopt;
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    const auto options = parse(std::vector<std::string>(argv + 1, argv + argc));
    if (!options) {
        std::fprintf(stderr, "usage: plugin-editor-host PLUGIN.dll [--preset FXP] (--screenshot PNG | REPORT)\n");
        return 2;
    }
    std::string why;
    auto library = host::PluginLibrary::load(options->plugin, &why);
    if (!library) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return 2;
    }
    auto plugin = host::PluginInstance::create(*library);
    if (!plugin) return 2;
    plugin->open();
    if (!options->preset.empty() && !loadPreset(*plugin, options->preset)) return 2;
    if (!options->screenshot.empty())
        return plugin->vendorSpecific(kScreenshotCall, 0, const_cast<char*>(options->screenshot.c_str())) == 1 ? 0 : 1;
    vst::ERect* rect = nullptr;
    plugin->dispatch(vst::effEditGetRect, 0, 0, &rect);
    if (!rect) return 2;
    const std::string& report = options->report;
    TestHostWindow window{rect->right - rect->left, rect->bottom - rect->top, report + ".quit",
                          [&](HWND parent) { return plugin->dispatch(vst::effEditOpen, 0, 0, parent) == 1; },
                          [&] { plugin->dispatch(vst::effEditIdle); },
                          [&] {
                              plugin->dispatch(vst::effEditClose);
                              writeReport(report, *plugin);
                          }};
    return window.run();
}
