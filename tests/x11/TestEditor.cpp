/*
 * Builds a frame with two sliders and a drop panel whenever the editor opens, and turns their
 * callbacks into entries in changes and drops that a test can read afterwards. openInHost makes
 * the host window first and opens the editor inside it; closeHost goes the other way round, so the
 * editor closes while its parent still exists.
 */
#include "TestEditor.h"

#include <cstdint>
#include <functional>

#include "platform/gui/CFrame.h"
#include "platform/gui/CHorizontalSlider.h"

namespace xtest {
namespace {

class DropPanel : public gui::CViewContainer {
public:
    DropPanel(const gui::CRect& size, std::function<void(const gui::DropItems&, gui::CPoint)> onFiles)
        : CViewContainer(size), onFiles(std::move(onFiles)) {
        setBackgroundColor({60, 90, 60});
    }
    bool wantsDrop() const override { return true; }
    bool onDrop(const gui::DropItems& items, gui::CPoint where) override {
        onFiles(items, where);
        return true;
    }

private:
    std::function<void(const gui::DropItems&, gui::CPoint)> onFiles;
};

}  // namespace

TestEditor::TestEditor() : AEffGUIEditor(nullptr, 400, 300, {}) {}

bool TestEditor::open(void* parentWindow) {
    if (!AEffGUIEditor::open(parentWindow)) return false;
    auto* frame = new gui::CFrame({0, 0, 400, 300}, this);
    frame->setBackgroundColor({30, 30, 40});
    for (int tag : {1, 2}) {
        // The rows cover y 50 to 62 and 100 to 112, so the 55 and 105 used by sliderRootY fall
        // inside them.
        const int top = tag == 1 ? 50 : 100;
        sliders[tag - 1] = static_cast<gui::CControl*>(frame->addView(
            new gui::CHorizontalSlider({100, top, 210, top + 12}, this, tag, 100, 200, nullptr, nullptr)));
    }
    frame->addView(new DropPanel(kDropPanel, [this](const gui::DropItems& items, gui::CPoint where) {
        drops.push_back({items.items, where});
    }));
    // Shown last, when the frame already holds all its views.
    return showFrame(frame);
}

void TestEditor::valueChanged(gui::CControl* control) { changes.push_back({control->getTag(), control->getValue()}); }

bool TestEditor::openInHost() {
    hostWindow = HostWindow::open(400, 300, "Toolkit test", kHostX, kHostY);
    return hostWindow && open(reinterpret_cast<void*>(uintptr_t(hostWindow->id())));
}

void TestEditor::closeHost() {
    close();
    hostWindow.reset();
}

// The tag must be 1 or 2, as it indexes the array directly. Before the first open the answer is
// -1, which lies outside the sliders' range of 0 to 1.
float TestEditor::value(int tag) const { return sliders[tag - 1] ? sliders[tag - 1]->getValue() : -1.0f; }

}  // namespace xtest
