// The factory presets as a list below the bar's preset button, over the editor.
// A click on one loads it; the window closes the menu once it is `done`.
#pragma once

#include "platform/gui/AEffGUIEditor.h"
#include "platform/gui/CControlListener.h"
#include "tools/brunavel-play/PlayController.h"

class PresetMenu : public gui::AEffGUIEditor, public gui::CControlListener {
public:
    static constexpr int kWidth = 180;
    static constexpr int kRowHeight = 24;

    explicit PresetMenu(PlayController& controller);

    bool open(void* parentWindow) override;
    void valueChanged(gui::CControl* control) override;
    bool done() const { return done_; }

private:
    PlayController& controller_;
    bool done_ = false;
};
