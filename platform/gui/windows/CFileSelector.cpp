// The common open or save dialog, run on a thread of its own. Run modal on the
// host's user-interface thread it would hold the caller (a click handler) for as
// long as the dialog is open, and the nested message loop would run our idle timer
// and the host's own handlers inside that click. On its own thread the host and the
// editor go on as usual and idle picks up the choice, as on Linux. The dialog has
// no owner: an owner on another thread would tie the two threads' input together.
#include "platform/gui/CFileSelector.h"

#include <windows.h>
#include <commdlg.h>
#include <objbase.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <system_error>
#include <thread>

#include "platform/os/WidePath.h"

namespace gui {
namespace {

// Longest path the dialog may answer; longer ones are refused by the length limit anyway.
constexpr DWORD kPathCapacity = 32768;
// How long cancel waits for a dialog to go before leaving its thread to end alone.
constexpr int kCancelAttempts = 400;

// "Name (*.a;*.b)\0*.a;*.b\0" for each type, then every file, and the closing NUL.
std::wstring filterOf(const FileSelectRequest& request) {
    std::wstring filter;
    for (const auto& type : request.types) {
        std::wstring patterns;
        for (const std::string& extension : type.extensions)
            patterns += (patterns.empty() ? L"*." : L";*.") + os::widePath(extension);
        filter += os::widePath(type.name) + L" (" + patterns + L")" + L'\0' + patterns + L'\0';
    }
    filter += std::wstring(L"All files (*.*)") + L'\0' + L"*.*" + L'\0';
    return filter;
}

bool isAbsolute(const std::wstring& path) {
    const bool drive = path.size() > 2 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/');
    return drive || path.rfind(L"\\\\", 0) == 0;
}

bool isReadableFile(const std::wstring& path) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool regular = GetFileType(file) == FILE_TYPE_DISK;
    CloseHandle(file);
    return regular && !(GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
}

// A file name to save under: not a folder, in a folder that exists.
bool isSavablePath(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos || slash + 1 == path.size()) return false;
    const DWORD self = GetFileAttributesW(path.c_str());
    if (self != INVALID_FILE_ATTRIBUTES && (self & FILE_ATTRIBUTE_DIRECTORY)) return false;
    const DWORD folder = GetFileAttributesW(path.substr(0, slash + 1).c_str());
    return folder != INVALID_FILE_ATTRIBUTES && (folder & FILE_ATTRIBUTE_DIRECTORY);
}

BOOL CALLBACK cancelWindow(HWND window, LPARAM) {
    PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
    return TRUE;
}

}  // namespace

// What the dialog's thread and the selector share; the thread keeps it alive too,
// so that a thread left to end alone never writes into freed memory.
struct DialogState {
    FileSelectRequest request;
    std::atomic<DWORD> threadId{0};
    std::atomic<bool> done{false};
    std::wstring chosen;  // written by the thread before done
};

struct CFileSelector::Dialog {
    std::shared_ptr<DialogState> state;
    std::thread thread;
};

namespace {

void runDialog(const std::shared_ptr<DialogState>& state) {
    state->threadId = GetCurrentThreadId();
    // The dialog's shell views want a single-threaded apartment.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    const FileSelectRequest& request = state->request;
    const std::wstring filter = filterOf(request);
    const std::wstring title = os::widePath(request.title);
    std::wstring folder = os::widePath(request.initialPath);
    for (wchar_t& c : folder) c = c == L'/' ? L'\\' : c;
    const std::wstring defaultExtension =
        request.types.empty() || request.types[0].extensions.empty() ? L"" : os::widePath(request.types[0].extensions[0]);
    std::wstring path(kPathCapacity, L'\0');

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = path.data();
    dialog.nMaxFile = kPathCapacity;
    dialog.lpstrTitle = title.c_str();
    dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    // The host's current folder stays where it was.
    dialog.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    if (request.save) {
        dialog.Flags |= OFN_OVERWRITEPROMPT;
        dialog.lpstrDefExt = defaultExtension.empty() ? nullptr : defaultExtension.c_str();
    } else {
        dialog.Flags |= OFN_FILEMUSTEXIST;
    }
    const BOOL chosen = request.save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
    if (chosen) state->chosen = path.c_str();
    if (SUCCEEDED(com)) CoUninitialize();
    state->done = true;
}

}  // namespace

CFileSelector::CFileSelector() = default;

CFileSelector::~CFileSelector() { cancel(); }

bool CFileSelector::run(const FileSelectRequest& request) {
    if (isRunning()) return false;
    auto state = std::make_shared<DialogState>();
    state->request = request;
    auto started = std::make_unique<Dialog>();
    started->state = state;
    try {
        started->thread = std::thread(runDialog, state);
    } catch (const std::system_error& error) {
        std::fprintf(stderr, "could not start the file dialog: %s\n", error.what());
        return false;
    }
    dialog = std::move(started);
    return true;
}

std::optional<std::string> CFileSelector::poll() {
    if (!isRunning() || !dialog->state->done) return std::nullopt;
    dialog->thread.join();
    const DialogState& state = *dialog->state;
    std::optional<std::string> result;
    const std::wstring& path = state.chosen;
    const std::string utf8 = os::utf8(path);
    const bool usable = state.request.save ? isSavablePath(path) : isReadableFile(path);
    if (!path.empty() && isAbsolute(path) && utf8.size() <= state.request.maxPathLength && usable) result = utf8;
    dialog.reset();
    return result;
}

void CFileSelector::cancel() {
    if (!isRunning()) return;
    DialogState& state = *dialog->state;
    // The dialog may not be up yet: ask again until its thread is through.
    for (int i = 0; i < kCancelAttempts && !state.done; ++i) {
        if (const DWORD thread = state.threadId) EnumThreadWindows(thread, cancelWindow, 0);
        Sleep(5);
    }
    if (state.done)
        dialog->thread.join();
    else
        dialog->thread.detach();
    dialog.reset();
}

}  // namespace gui
