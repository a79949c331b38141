/*
 * Runs a Windows program under Wine as a child process, talks to it through files, and turns the
 * text it leaves behind into a Report. The constructor readies a scratch folder and the Wine
 * prefix; then either screenshot() runs the program to its end, or start() leaves it running until
 * quit(). quit() needs the process id that start() recorded, so it belongs after a start() that
 * launched something. What the children print gathers in wine.log, which quit() quotes when no
 * report can be opened.
 */
#include "WineHost.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "x11/XServer.h"

extern char** environ;

namespace fs = std::filesystem;

namespace winetest {
namespace {

const fs::path kWindowsBuild = BRUNAVEL_WIN64_BUILD;
constexpr const char* kTitle = "Brunavel test host";

const fs::path kPrefix = kWindowsBuild / "wineprefix";
// Makes the prefix on first use and runs Wine's 64-bit loader in it.
const fs::path kWineRun = fs::path(BRUNAVEL_SOURCE_DIR) / "tests/wine/wine-run.sh";
// Set once a constructor gets past the build check, so a suite that skipped its Wine tests calls
// no wineserver at the end.
bool prefixUsed = false;

// Asks done until it answers true or the time is up; done is asked no more after true
// (it may reap a process).
bool waitUntil(const std::function<bool()>& done, std::chrono::seconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Wine's own processes for the prefix (its server, its desktop) end with the suite:
// the desktop's display is gone with the suite's Xvfb.
class WineEnvironment : public ::testing::Environment {
public:
    void TearDown() override {
        if (prefixUsed) xtest::runTool({"env", "WINEPREFIX=" + kPrefix.string(), "wineserver", "-k"});
    }
};

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new WineEnvironment);

}  // namespace

std::string windowsPath(const fs::path& path) {
    std::string text = "Z:" + fs::absolute(path).string();
    for (char& c : text) c = c == '/' ? '\\' : c;
    return text;
}

bool haveWindowsBuild() { return !kWindowsBuild.empty(); }

fs::path windowsBuild(const std::string& name) { return kWindowsBuild / name; }

WineHost::WineHost(const std::string& program, std::vector<std::string> arguments)
    : program((kWindowsBuild / program).string()), arguments(std::move(arguments)),
      folder(fs::temp_directory_path() / ("wine-host-" + std::to_string(getpid()))) {
    fs::create_directories(folder);
    report = folder / "report.txt";
    // A fixture builds its host as a member before SetUp can skip, so construction has to succeed
    // without a build folder too.
    if (!haveWindowsBuild()) return;
    prefixUsed = true;
    const fs::path fonts = kPrefix / "drive_c/windows/Fonts";
    if (!fs::exists(fonts)) runWine({"wineboot"}, true);
    // Wine ships Tahoma but this Wine build does not always find its own fonts.
    for (const char* font : {"tahoma.ttf", "tahomabd.ttf"}) {
        const fs::path shipped = fs::path("/usr/share/wine/fonts") / font;
        std::error_code error;
        if (fs::exists(shipped) && !fs::exists(fonts / font)) fs::copy_file(shipped, fonts / font, error);
    }
}

WineHost::~WineHost() {
    // A test that stopped early still has its child ended here, and before the folder goes, since
    // quit() reads the report from it.
    if (running > 0) quit();
    fs::remove_all(folder);
}

// With wait the result is the exit code, without it the child's process id; -1 stands for a failed
// launch or a child that a signal ended.
int WineHost::runWine(const std::vector<std::string>& args, bool wait) {
    std::vector<std::string> all{kWineRun.string(), kPrefix.string()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into the strings of all, which must stay unchanged until the spawn.
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, (folder / "wine.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    // Standard error copies descriptor 1 after that was pointed at the log, so this action has to
    // follow the open.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed) return -1;
    if (!wait) return pid;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool WineHost::screenshot(const fs::path& png) {
    std::vector<std::string> args{program};
    args.insert(args.end(), arguments.begin(), arguments.end());
    args.insert(args.end(), {"--screenshot", windowsPath(png)});
    return runWine(args, true) == 0 && fs::exists(png);
}

bool WineHost::start() {
    // Leftovers of an earlier start() must not pass for this run's report or its order to quit.
    fs::remove(report);
    fs::remove(report.string() + ".quit");
    std::vector<std::string> args{program};
    args.insert(args.end(), arguments.begin(), arguments.end());
    args.push_back(windowsPath(report));
    running = runWine(args, false);
    if (running <= 0) return false;
    // xdotool's --sync waits for ever: a missing window must fail the test instead.
    return waitUntil(
        [&] {
            std::string found;
            xtest::runTool({"xdotool", "search", "--name", kTitle}, &found);
            // The search may print several ids, one per line; the first is kept, and no output
            // leaves windowId empty, which keeps the wait going.
            windowId = found.substr(0, found.find('\n'));
            return !windowId.empty();
        },
        std::chrono::seconds(60));
}

Report WineHost::quit() {
    Report result;
    std::ofstream(report.string() + ".quit") << "quit\n";
    int status = 0;
    const bool ended = waitUntil([&] { return waitpid(running, &status, WNOHANG) == running; }, std::chrono::seconds(30));
    if (!ended) {
        kill(running, SIGKILL);
        waitpid(running, &status, 0);
    }
    running = -1;
    std::ifstream in(report);
    // A killed child may have left a report; its lines are still read, but complete stays false.
    result.complete = ended && in;
    if (!in) ADD_FAILURE() << "no report; Wine said:\n" << std::ifstream(folder / "wine.log").rdbuf();
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "param") {
            int index = 0;
            float value = 0;
            words >> index >> value;
            result.parameters[index] = value;
        } else if (kind == "slot") {
            int instrument = 0, slot = 0;
            Report::Slot s;
            words >> instrument >> slot >> s.status;
            // The name comes last and takes the rest of the line, so its spaces survive: "slot 0 1
            // 0 Z:\a b.wav" gives instrument 0, slot 1, status 0 and the file Z:\a b.wav.
            std::getline(words >> std::ws, s.file);
            result.slots[{instrument, slot}] = s;
        } else if (kind == "shown") {
            words >> result.shown;
        }
    }
    return result;
}

}  // namespace winetest
