/*
 * Draws a titled container, places captions in it and turns a file drop into a slot number for the
 * loader. The title is painted after the container's own drawing, so a partial redraw is widened
 * to a full one.
 */
#include "editor/TitledPanel.h"

#include <cstring>

#include "editor/SampleLoader.h"
#include "editor/ValueLabel.h"
#include "platform/gui/CDrawContext.h"

TitledPanel::TitledPanel(const gui::CRect& size, gui::CBitmap* bitmap, const char* title, gui::CColor titleColor,
                         int titleSize)
    : CViewContainer(size, bitmap),
      titleColor(titleColor),
      titleSize(titleSize),
      titleRect{size.left + 4, size.top + 4, size.right, size.top + 4 + titleSize} {
    // strnlen stops at the limit, so an overlong title is never scanned to its end.
    if (title) this->title = std::string(title, strnlen(title, kMaxTitleLength));
}

void TitledPanel::draw(gui::CDrawContext* context) {
    CViewContainer::draw(context);
    if (!title) return;
    context->setFont(gui::FontFace::normal, titleSize, true);
    context->setFontColor(titleColor);
    context->drawString(*title, titleRect);
}

void TitledPanel::drawRect(gui::CDrawContext* context, const gui::CRect&) { draw(context); }

bool TitledPanel::onDrop(const gui::DropItems& items, gui::CPoint where) {
    if (!dropLoader) return false;
    const int height = size.height();
    if (items.items.size() == 1 && items.type == gui::DropItems::kFilePaths && height > 0 &&
        size.pointInside(where)) {
        // Multiplying before dividing keeps the integer division exact enough: 120 below the top
        // of a 200 high panel gives 480 / 200, slot 2.
        const int slot = kSlotBands * (where.y - size.top) / height;
        dropLoader->loadSample(items.items.front(), slot);
    }
    return true;
}

ValueLabel* TitledPanel::addTextLabel(int x, int y, gui::CColor color, int fontSize, const char* text) {
    const int length = text ? static_cast<int>(std::strlen(text)) : 0;
    // Allows a full font size of width per byte, so five characters at size 10 get 50.
    auto* label = new ValueLabel(x, y - 2, x + length * fontSize, y + fontSize, color, fontSize, text);
    label->setMouseEnabled(false);
    addView(label);
    return label;
}
