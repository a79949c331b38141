// A file-open or file-save dialog run as a separate program (zenity, else kdialog), so that no
// GUI library is loaded into the host. It is started without a shell and polled:
// the host's user-interface thread never waits for it. BRUNAVEL_FILE_DIALOG names
// another program to run instead, with zenity's arguments (tests script it).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace gui {

struct FileSelectRequest {
    struct FileType {
        std::string name;                     // "Sample files"
        std::vector<std::string> extensions;  // "wav", "flac", ...
    };
    std::string title;
    std::vector<FileType> types;
    std::string initialPath;  // a folder, or empty
    // A chosen path longer than this is refused, never cut.
    std::size_t maxPathLength = 999;
    // A file to write: its folder must exist, the file need not (the dialog asks
    // before replacing one).
    bool save = false;
};

class CFileSelector {
public:
    CFileSelector() = default;
    CFileSelector(const CFileSelector&) = delete;
    CFileSelector& operator=(const CFileSelector&) = delete;
    // Ends a dialog still open and reaps it.
    ~CFileSelector();

    // Starts the dialog; false when one is already open or no dialog program could
    // be started (standard error then says why).
    bool run(const FileSelectRequest& request);
    bool isRunning() const { return pid > 0; }
    // Reads what the dialog wrote so far; once it has ended, answers the chosen path
    // if it is an absolute path to a readable file within the length limit.
    std::optional<std::string> poll();
    // Ends the dialog without a choice.
    void cancel();

    // The command run for a request: program and arguments, without a shell.
    static std::vector<std::string> command(const std::string& program, const FileSelectRequest& request);

private:
    void drain();
    std::optional<std::string> finish(int status);

    pid_t pid = -1;
    int output = -1;
    std::string chosen;
    std::size_t maxLength = 0;
    bool overflow = false;
    bool saving = false;
};

}  // namespace gui
