/*
 * Shows the factory presets as a column of buttons and loads the one that is clicked. Each
 * button's tag is its index in the controller's list, which is filled once in the controller's
 * constructor, so the rows stay valid while the menu is open.
 */
#include "tools/brunavel-play/PresetMenu.h"

#include <algorithm>
#include <cstdio>

#include "platform/gui/CFrame.h"
#include "tools/brunavel-play/BarButton.h"

PresetMenu::PresetMenu(PlayController& controller)
    : AEffGUIEditor(nullptr, kWidth, kRowHeight * std::max<int>(1, int(controller.factoryPresets().size())), {}),
      controller_(controller) {}

bool PresetMenu::open(void* parentWindow) {
    if (!AEffGUIEditor::open(parentWindow)) return false;
    auto* frame = new gui::CFrame({0, 0, width(), height()}, this);
    frame->setBackgroundColor({20, 20, 24, 255});
    const auto& names = controller_.factoryPresets();
    for (size_t row = 0; row < names.size(); ++row) {
        const int top = int(row) * kRowHeight;
        auto* item = new BarButton({1, top + 1, width() - 1, top + kRowHeight - 1}, this, int32_t(row), names[row]);
        item->setLitColor({52, 92, 150, 255});
        item->setLit(names[row] == controller_.presetName());
        frame->addView(item);
    }
    return showFrame(frame);
}

void PresetMenu::valueChanged(gui::CControl* control) {
    const auto& names = controller_.factoryPresets();
    const auto row = size_t(control->getTag());
    std::string error;
    // A negative tag becomes a huge size_t and fails the bounds test.
    if (row < names.size() && !controller_.loadPreset(controller_.factoryPresetPath(names[row]), error))
        std::fprintf(stderr, "brunavel-play: %s\n", error.c_str());
    // Set after a failed load as well, so the menu closes either way.
    done_ = true;
}
