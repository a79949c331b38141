// A Windows test host (tests/windows, from the Windows build folder) run under Wine
// on the suite's Xvfb, in a Wine prefix of that build folder. Its window lies at
// (50, 50) of the screen; what the editor did comes back as a report when it is
// told to quit.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace winetest {

constexpr int kHostX = 50;
constexpr int kHostY = 50;

struct Report {
    struct Slot {
        int status = -1;
        std::string file;
    };
    std::map<int, float> parameters;  // the last value sent for each
    std::map<std::pair<int, int>, Slot> slots;  // (instrument, slot) that hold a file
    int shown = -1;
    bool complete = false;  // the host ended and wrote it
};

// The Windows name of a file on this machine (Wine's drive Z: is the root).
std::string windowsPath(const std::filesystem::path& path);

// Whether the suite was given a 64-bit Windows build folder (BRUNAVEL_WIN64_BUILD).
bool haveWindowsBuild();

// A file of the Windows build folder.
std::filesystem::path windowsBuild(const std::string& name);

class WineHost {
public:
    // The program of the Windows build folder with the arguments that come first.
    // Prepares the prefix (first run: made, and given Tahoma as every Windows has it).
    WineHost(const std::string& program, std::vector<std::string> arguments = {});
    ~WineHost();
    WineHost(const WineHost&) = delete;
    WineHost& operator=(const WineHost&) = delete;

    // Renders the editor into png without a window; true when the host said so.
    bool screenshot(const std::filesystem::path& png);
    // Starts the host with its window; true once the window is on the screen.
    bool start();
    // Ends the host and reads what it reports.
    Report quit();
    // The X window of the host's top-level (a drop target through Wine).
    const std::string& window() const { return windowId; }

private:
    int runWine(const std::vector<std::string>& args, bool wait);

    std::string program;
    std::vector<std::string> arguments;
    std::filesystem::path folder;
    std::filesystem::path report;
    pid_t running = -1;
    std::string windowId;
};

}  // namespace winetest
