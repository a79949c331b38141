// A file-open or file-save dialog that runs beside the host's user-interface thread
// and is polled from idle: the host's thread never waits for it, and the editor
// keeps drawing while it is open. Each system runs its own dialog.
#pragma once

#include <cstddef>
#include <memory>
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
    CFileSelector();
    CFileSelector(const CFileSelector&) = delete;
    CFileSelector& operator=(const CFileSelector&) = delete;
    // Ends a dialog still open.
    ~CFileSelector();

    // Starts the dialog; false when one is already open or none could be started
    // (standard error then says why).
    bool run(const FileSelectRequest& request);
    bool isRunning() const { return dialog != nullptr; }
    // Once the dialog has ended, answers the chosen path (UTF-8) if it is an absolute
    // path to a readable file (or, to save, in a writable folder) within the length limit.
    std::optional<std::string> poll();
    // Ends the dialog without a choice.
    void cancel();

    // The dialog while it runs, as the system keeps it.
    struct Dialog;

private:
    std::unique_ptr<Dialog> dialog;
};

}  // namespace gui
