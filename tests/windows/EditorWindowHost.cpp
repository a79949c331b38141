// A Windows host for the editor under Wine: the real editor and its pictures over a
// fake instrument, in the test host window. The Linux side drives it with X input,
// creates REPORT.quit to end it, and reads REPORT: what the editor did to the
// instrument. With --screenshot it only renders the editor into a PNG; with
// --window-first it destroys its window before it closes the editor.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "TestHostWindow.h"
#include "editor/EditorTestKit.h"
#include "editor/InstrumentEditor.h"
#include "resources/EditorBitmaps.h"

namespace fs = std::filesystem;

namespace {

// A slot whose file is no readable regular file fails to load, as the plug-in's would.
struct Instrument : editortest::FakeInstrument {
    bool loadSampleFile(int instrument, int slot, const char* path) override {
        FakeInstrument::loadSampleFile(instrument, slot, path);
        std::error_code error;
        const fs::path file(reinterpret_cast<const char8_t*>(path));
        if (Slot* s = at(instrument, slot); s && !fs::is_regular_file(file, error)) s->status = 999;
        return true;
    }
};

// The last value the editor sent for each parameter, every slot that holds a file,
// and the instrument shown.
void writeReport(const std::string& path, const Instrument& instrument, const InstrumentEditor& editor) {
    std::ofstream out(path, std::ios::binary);  // plain newlines for the Linux side
    std::map<int32_t, float> last;
    for (const auto& change : instrument.automated) last[change.index] = change.value;
    for (const auto& [index, value] : last) out << "param " << index << ' ' << value << '\n';
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k)
            if (const auto& slot = instrument.slots[i][k]; !slot.file.empty())
                out << "slot " << i << ' ' << k << ' ' << slot.status << ' ' << slot.file << '\n';
    out << "shown " << editor.shownInstrument() << '\n';
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: editor-window-host [--window-first] REPORT | --screenshot PNG\n");
        return 2;
    }
    Instrument instrument;
    InstrumentEditor editor{nullptr, &instrument, editorBitmaps()};
    if (std::string(argv[1]) == "--screenshot" && argc > 2) return editor.writeScreenshot(argv[2]) ? 0 : 1;
    const bool windowFirst = std::string(argv[1]) == "--window-first";
    if (windowFirst && argc < 3) return 2;
    const std::string report = argv[windowFirst ? 2 : 1];
    TestHostWindow window{InstrumentEditor::kWidth, InstrumentEditor::kHeight, report + ".quit",
                          [&](HWND parent) { return editor.open(parent); }, [&] { editor.idle(); },
                          [&] {
                              // A host may idle once more before it closes, after its window went.
                              editor.idle();
                              editor.close();
                              writeReport(report, instrument, editor);
                          },
                          windowFirst};
    return window.run();
}
