// The app's window: the bar on top and the plug-in's editor below it, opened
// the way a DAW opens it (effEditOpen into a window of ours). Keys: space plays
// or stops, R records or stops recording, Ctrl+O opens a preset, Ctrl+S saves
// one, Escape or a click outside it closes the preset menu. Control thread only.
#pragma once

#include <memory>
#include <string>

#include "HostWindow.h"
#include "tools/brunavel-play/PlayBar.h"
#include "tools/brunavel-play/PlayController.h"
#include "tools/brunavel-play/PresetMenu.h"

class PlayWindow {
public:
    // Null with the reason when there is no X display. A plug-in without an
    // editor gets the bar alone.
    static std::unique_ptr<PlayWindow> open(PlayEngine& engine, PlayController& controller, std::string& error);
    PlayWindow(const PlayWindow&) = delete;
    PlayWindow& operator=(const PlayWindow&) = delete;
    ~PlayWindow();

    // Events, keys and the editors' idle; false once the user closed the window.
    bool idle();
    bool writePng(const std::string& path, std::string& error) { return host_->writePng(path, error); }

private:
    PlayWindow(PlayEngine& engine, PlayController& controller);
    void onKey(uint32_t keysym, bool control);
    void showPresetMenu(int x);
    void closePresetMenu();

    PlayEngine& engine_;
    PlayController& controller_;
    std::unique_ptr<HostWindow> host_;
    std::unique_ptr<PlayBar> bar_;
    std::unique_ptr<PresetMenu> menu_;
    uint32_t menuArea_ = 0;
    uint32_t clickCatcher_ = 0;  // under the menu, over everything else
    bool editorOpen_ = false;
};
