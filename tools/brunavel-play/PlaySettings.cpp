/*
 * Reads and writes the few options kept between runs as `key = value` text. `load` works on a copy
 * and hands it over only when every line was good; `save` writes just the fields that have
 * something to say. Since `load` overwrites what it finds, it has to run before the command line
 * is parsed for the latter to win.
 */
#include "tools/brunavel-play/PlaySettings.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/AtomicFile.h"

namespace {

// Carriage returns count as blanks, so files with Windows line endings read the same.
std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

namespace playSettings {

std::string defaultPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    // An empty XDG_CONFIG_HOME counts as unset. Without HOME too, the path starts at "./.config".
    const std::string folder = config && *config ? config : std::string(home ? home : ".") + "/.config";
    return folder + "/brunavel/play.conf";
}

bool load(const std::string& path, PlayOptions& options, std::string& error) {
    std::ifstream in(path);
    if (!in) return true;
    PlayOptions read = options;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        line = trimmed(line);
        if (line.empty() || line[0] == '#') continue;
        // Only the first equals sign splits the line, so "preset = /a=b.fxp" keeps "/a=b.fxp" as
        // its value.
        const size_t equals = line.find('=');
        const std::string key = trimmed(line.substr(0, equals));
        // Without an equals sign, npos + 1 would wrap to 0 and return the whole line, hence the
        // test.
        const std::string value = equals == std::string::npos ? "" : trimmed(line.substr(equals + 1));
        const auto broken = [&](const std::string& why) {
            error = path + ": line " + std::to_string(number) + ": " + why + "; using the defaults";
            return false;
        };
        if (equals == std::string::npos || key.empty()) return broken("not a `key = value` line");
        // The values are checked as the command line checks them.
        std::vector<std::string> args;
        if (key == "preset") read.preset = value;
        else if (key == "tempo") args = {"--tempo", value};
        else if (key == "audio") args = {"--audio", value};
        else if (key == "device") read.device = value;
        std::string why;
        if (!args.empty() && parsePlayOptions(args, read, why) != PlayParse::Run) return broken(why);
    }
    options = read;
    return true;
}

bool save(const std::string& path, const PlayOptions& options, std::string& error) {
    std::error_code failed;
    // A failure here is not reported by itself; the write below then fails and gives the reason.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), failed);
    std::ostringstream text;
    text << "# brunavel-play remembers these between runs; the command line overrides them.\n";
    if (!options.preset.empty()) text << "preset = " << options.preset << "\n";
    text << "tempo = " << options.tempo << "\n";
    // Empty fields are left out. An "audio" line without a value would be refused by `load`.
    if (!options.audio.empty()) text << "audio = " << options.audio << "\n";
    if (!options.device.empty()) text << "device = " << options.device << "\n";
    const std::string bytes = text.str();
    std::string why;
    if (!host::AtomicFile::save(path, bytes.data(), bytes.size(), why)) {
        error = path + ": " + why;
        return false;
    }
    return true;
}

}  // namespace playSettings
