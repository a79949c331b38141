// A section of the editor window: its picture, its controls, and its title in the
// top-left corner. The Sampler panel also takes a sample file dropped on it and
// loads it into the slot of the quarter of the panel under the mouse.
#pragma once

#include <optional>
#include <string>

#include "platform/gui/CColor.h"
#include "platform/gui/CViewContainer.h"

class SampleLoader;
class ValueLabel;

class TitledPanel : public gui::CViewContainer {
public:
    static constexpr std::size_t kMaxTitleLength = 99;
    static constexpr int kSlotBands = 4;

    // A null title draws none; a longer one is cut.
    TitledPanel(const gui::CRect& size, gui::CBitmap* bitmap, const char* title, gui::CColor titleColor,
                int titleSize);

    void draw(gui::CDrawContext* context) override;
    // Always whole: the title lies over the children.
    void drawRect(gui::CDrawContext* context, const gui::CRect& area) override;

    void setDropTarget(SampleLoader* loader) { dropLoader = loader; }
    bool wantsDrop() const override { return dropLoader != nullptr; }
    // One file goes to the loader's slot under the mouse; other drops are taken and ignored.
    bool onDrop(const gui::DropItems& items, gui::CPoint where) override;

    // A caption that takes no mouse clicks at (x, y), size x characters wide.
    ValueLabel* addTextLabel(int x, int y, gui::CColor color, int fontSize, const char* text);

    const std::optional<std::string>& getTitle() const { return title; }
    const gui::CRect& getTitleRect() const { return titleRect; }

private:
    std::optional<std::string> title;
    gui::CColor titleColor;
    int titleSize;
    gui::CRect titleRect;
    SampleLoader* dropLoader = nullptr;
};
