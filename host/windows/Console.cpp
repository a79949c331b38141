/*
 * Gives the program its Windows surroundings: UTF-8 arguments, its own folder, terminal and read
 * checks, and a stop callback for console events. Text from the system is fetched in wide form and
 * converted by os::utf8.
 */
#include "host/Console.h"

#include <io.h>
#include <windows.h>
#include <shellapi.h>

#include <cstdio>

#include "platform/os/SystemError.h"
#include "platform/os/WidePath.h"

namespace host {

namespace {

void (*stopHandler)() = nullptr;

// Windows calls this on a thread of its own, so the stop function runs alongside the main program.
// FALSE passes other events on to the next handler; TRUE marks the event as handled.
BOOL WINAPI onConsoleEvent(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
    if (stopHandler) stopHandler();
    return TRUE;
}

}  // namespace

const char* const kPluginFileName = "brunavel.dll";

// argv is in the ANSI code page, which cannot hold every file name: the wide
// command line can.
std::vector<std::string> programArguments(int, char**) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    // Starts at 1 to leave out the program name; a failed split gives an empty list.
    for (int i = 1; wide && i < count; ++i) arguments.push_back(os::utf8(wide[i]));
    if (wide) LocalFree(wide);
    return arguments;
}

std::string programFolder() {
    std::wstring self(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, self.data(), DWORD(self.size()));
    // A length equal to the buffer size means the path was cut off.
    if (length == 0 || length >= self.size()) return ".";
    self.resize(length);
    return os::utf8(self.substr(0, self.find_last_of(L"\\/")));
}

bool stderrIsTerminal() { return _isatty(_fileno(stderr)); }

void onStopRequest(void (*stop)()) {
    // Stored before the handler is installed, so the first event already finds it.
    stopHandler = stop;
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

bool canRead(const std::string& path, std::string& why) {
    HANDLE file = CreateFileW(os::widePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        why = os::lastErrorText();
        return false;
    }
    CloseHandle(file);
    return true;
}

}  // namespace host
