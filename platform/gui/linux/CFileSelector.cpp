// The dialog as a separate program (zenity, else kdialog), so that no GUI library
// is loaded into the host. It is started without a shell and its output read
// without waiting. BRUNAVEL_FILE_DIALOG names another program to run instead, with
// zenity's arguments (tests script it).
#include "platform/gui/CFileSelector.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/gui/linux/DialogCommand.h"
#include "platform/gui/linux/UriList.h"

extern char** environ;

namespace gui {
namespace {

// Where a program of this name would be run from: itself when it holds a slash,
// else the first executable of that name on PATH.
std::string findProgram(const std::string& name) {
    if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0 ? name : std::string{};
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= folders.size()) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const std::string candidate = folders.substr(start, end - start) + "/" + name;
        if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

// A file name to save under: not a folder, in a folder that can be written to.
bool isSavablePath(const std::string& path) {
    const std::string folder = path.substr(0, path.find_last_of('/') + 1);
    struct stat info {};
    if (folder == path || (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))) return false;
    return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && access(folder.c_str(), W_OK) == 0;
}

void sleepMilliseconds(long ms) {
    timespec pause{0, ms * 1000000L};
    nanosleep(&pause, nullptr);
}

}  // namespace

struct CFileSelector::Dialog {
    pid_t pid;
    int output;
    std::size_t maxLength;
    bool saving;
    std::string chosen;
    bool overflow = false;

    // Reads what the dialog wrote so far.
    void drain() {
        char buffer[4096];
        for (ssize_t n; (n = read(output, buffer, sizeof buffer)) > 0;) {
            // A flood is read on so the dialog never blocks on a full pipe, but none of it is kept.
            if (chosen.size() + static_cast<std::size_t>(n) > maxLength + 2)
                overflow = true;
            else
                chosen.append(buffer, static_cast<std::size_t>(n));
        }
    }

    // The choice of a dialog that ended with status.
    std::optional<std::string> finish(int status) {
        drain();  // whatever the dialog wrote just before it ended
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || overflow) return std::nullopt;
        std::string path = chosen;
        if (!path.empty() && path.back() == '\n') path.pop_back();
        if (path.empty() || path.front() != '/' || path.size() > maxLength) return std::nullopt;
        if (path.find('\n') != std::string::npos || path.find('\0') != std::string::npos) return std::nullopt;
        if (saving ? !isSavablePath(path) : !isReadableFile(path)) return std::nullopt;
        return path;
    }

    ~Dialog() { close(output); }
};

CFileSelector::CFileSelector() = default;

CFileSelector::~CFileSelector() { cancel(); }

bool CFileSelector::run(const FileSelectRequest& request) {
    if (isRunning()) return false;
    std::string program;
    if (const char* chosenProgram = std::getenv("BRUNAVEL_FILE_DIALOG")) {
        program = findProgram(chosenProgram);
        if (program.empty()) {
            std::fprintf(stderr, "the file dialog %s (BRUNAVEL_FILE_DIALOG) was not found\n", chosenProgram);
            return false;
        }
    } else {
        program = findProgram("zenity");
        if (program.empty()) program = findProgram("kdialog");
        if (program.empty()) {
            std::fprintf(stderr, "no file dialog found: install zenity or kdialog, or drop the file on the window\n");
            return false;
        }
    }
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) return false;

    const std::vector<std::string> args = dialogCommand(program, request);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The host's own library path must not leak into the dialog program.
    std::vector<char*> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "LD_LIBRARY_PATH=", 16) != 0) env.push_back(*e);
    env.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The dialog gets none of the host's other descriptors (its X socket, audio devices).
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // Its own process group, so that ending it also ends what it started.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t child = -1;
    const int failed = posix_spawn(&child, program.c_str(), &actions, &attributes, argv.data(), env.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (failed) {
        close(pipeEnds[0]);
        std::fprintf(stderr, "could not start the file dialog %s: %s\n", program.c_str(), std::strerror(failed));
        return false;
    }
    fcntl(pipeEnds[0], F_SETFL, fcntl(pipeEnds[0], F_GETFL) | O_NONBLOCK);
    dialog.reset(new Dialog{child, pipeEnds[0], request.maxPathLength, request.save, {}});
    return true;
}

std::optional<std::string> CFileSelector::poll() {
    if (!isRunning()) return std::nullopt;
    dialog->drain();
    int status = 0;
    if (waitpid(dialog->pid, &status, WNOHANG) != dialog->pid) return std::nullopt;
    const auto path = dialog->finish(status);
    dialog.reset();
    return path;
}

void CFileSelector::cancel() {
    if (!isRunning()) return;
    const pid_t pid = dialog->pid;
    kill(-pid, SIGTERM);
    int status = 0;
    // A dialog that ignores the request to end is killed after a short wait.
    for (int i = 0; i < 50 && waitpid(pid, &status, WNOHANG) != pid; ++i) sleepMilliseconds(4);
    if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(-pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    dialog.reset();
}

}  // namespace gui
