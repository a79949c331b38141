// The slim bar above the plug-in's editor, drawn with the plug-in's toolkit:
// play/stop, the tempo (-, wheel, +), the preset (a menu of the factory presets),
// open and save of .fxp/.fxb files, the seed (a new one on a click) and record.
// The labels follow the app's state at every idle.
#pragma once

#include <functional>

#include "platform/gui/AEffGUIEditor.h"
#include "platform/gui/CControlListener.h"
#include "tools/brunavel-play/PlayController.h"

class BarButton;

class PlayBar : public gui::AEffGUIEditor, public gui::CControlListener {
public:
    static constexpr int kHeight = 32;

    // `onPresetMenu` is asked to show the factory presets below the bar at x.
    PlayBar(PlayController& controller, int width, std::function<void(int x)> onPresetMenu);

    bool open(void* parentWindow) override;
    void idle() override;
    void valueChanged(gui::CControl* control) override;

    // The file dialogs; the choice is applied at a later idle.
    void openPresetDialog();
    void savePresetDialog();

private:
    enum Tag { kPlay, kSlower, kTempo, kFaster, kPreset, kOpen, kSave, kSeed, kRecord, kTags };

    void refresh();

    PlayController& controller_;
    std::function<void(int)> onPresetMenu_;
    BarButton* buttons_[kTags] = {};
};
