// A Windows host for the editor under Wine: the real editor and its pictures over a
// fake instrument, in a borderless top-level window at (50, 50) of the screen, idled
// every 20 ms as a host's effEditIdle would. The Linux side drives it with X input,
// creates REPORT.quit to end it, and reads REPORT: what the editor did to the
// instrument. With --screenshot it only renders the editor into a PNG.
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "editor/EditorTestKit.h"
#include "editor/InstrumentEditor.h"
#include "resources/EditorBitmaps.h"

namespace fs = std::filesystem;

namespace {

constexpr int kHostX = 50;
constexpr int kHostY = 50;
constexpr UINT_PTR kIdleTimer = 1;
constexpr UINT kIdleMilliseconds = 20;
constexpr wchar_t kTitle[] = L"Brunavel test host";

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

struct Host {
    Instrument instrument;
    InstrumentEditor editor{nullptr, &instrument, editorBitmaps()};
    std::string report;
};

// The last value the editor sent for each parameter, every slot that holds a file,
// and the instrument shown.
void writeReport(Host& host) {
    std::ofstream out(host.report, std::ios::binary);  // plain newlines for the Linux side
    std::map<int32_t, float> last;
    for (const auto& change : host.instrument.automated) last[change.index] = change.value;
    for (const auto& [index, value] : last) out << "param " << index << ' ' << value << '\n';
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k)
            if (const auto& slot = host.instrument.slots[i][k]; !slot.file.empty())
                out << "slot " << i << ' ' << k << ' ' << slot.status << ' ' << slot.file << '\n';
    out << "shown " << host.editor.shownInstrument() << '\n';
}

LRESULT CALLBACK hostProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* host = reinterpret_cast<Host*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_TIMER && wParam == kIdleTimer && host) {
        host->editor.idle();
        std::error_code error;
        if (fs::exists(host->report + ".quit", error)) DestroyWindow(window);
        return 0;
    }
    if (message == WM_DESTROY && host) {
        KillTimer(window, kIdleTimer);
        host->editor.close();
        writeReport(*host);
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

int run(Host& host) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW c{};
    c.cbSize = sizeof c;
    c.lpfnWndProc = hostProcedure;
    c.hInstance = instance;
    c.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    c.lpszClassName = L"BrunavelTestHost";
    RegisterClassExW(&c);
    const HWND window = CreateWindowExW(0, c.lpszClassName, kTitle, WS_POPUP | WS_VISIBLE, kHostX, kHostY,
                                        InstrumentEditor::kWidth, InstrumentEditor::kHeight, nullptr, nullptr,
                                        instance, nullptr);
    if (!window) return 2;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&host));
    if (!host.editor.open(window)) {
        std::fprintf(stderr, "the editor did not open\n");
        return 2;
    }
    SetTimer(window, kIdleTimer, kIdleMilliseconds, nullptr);
    std::printf("editor open\n");
    std::fflush(stdout);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: editor-window-host REPORT | --screenshot PNG\n");
        return 2;
    }
    Host host;
    if (std::string(argv[1]) == "--screenshot" && argc > 2) return host.editor.writeScreenshot(argv[2]) ? 0 : 1;
    host.report = argv[1];
    return run(host);
}
