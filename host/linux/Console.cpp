/*
 * Gives the program its Linux surroundings: arguments, its own folder, terminal and read checks,
 * and a stop callback run on SIGINT or SIGTERM. The callback is kept in a static pointer because a
 * signal handler receives no user data.
 */
#include "host/Console.h"

#include <climits>
#include <csignal>
#include <unistd.h>

#include "platform/os/SystemError.h"

namespace host {

namespace {

void (*stopHandler)() = nullptr;

// Runs in signal context, so the registered function must keep to async-signal-safe work.
void onSignal(int) {
    if (stopHandler) stopHandler();
}

}  // namespace

const char* const kPluginFileName = "brunavel.so";

std::vector<std::string> programArguments(int argc, char** argv) {
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

std::string programFolder() {
    char path[PATH_MAX] = {};
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    // readlink adds no terminator, so the length bounds the string; on failure the fallback path
    // makes the folder ".".
    const std::string self = length > 0 ? std::string(path, size_t(length)) : "./program";
    return self.substr(0, self.find_last_of('/'));
}

bool stderrIsTerminal() { return isatty(STDERR_FILENO); }

void onStopRequest(void (*stop)()) {
    stopHandler = stop;
    // Without SA_RESTART, so that a call blocked on a slow file or device returns
    // and the program can stop.
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool canRead(const std::string& path, std::string& why) {
    if (access(path.c_str(), R_OK) == 0) return true;
    why = os::lastErrorText();
    return false;
}

}  // namespace host
