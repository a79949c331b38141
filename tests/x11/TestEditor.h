// An editor made of toolkit controls only, for driving with real X input:
// two sliders without pictures (a press sets value = (x - 100) / 100 in the frame)
// and a panel that takes dropped files. It records what its listener and its
// drop panel were told. Hosted in a top-level window at (50, 50) of the root.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "HostWindow.h"
#include "platform/gui/AEffGUIEditor.h"
#include "platform/gui/CControl.h"
#include "platform/gui/Geometry.h"

namespace xtest {

constexpr int kHostX = 50;
constexpr int kHostY = 50;
// Root coordinates of the point on a slider's row where its value would be v.
inline int sliderRootX(float v) { return kHostX + 100 + static_cast<int>(v * 100); }
inline int sliderRootY(int tag) { return kHostY + (tag == 1 ? 55 : 105); }
// The drop panel: (100, 150) to (300, 250) in the frame.
inline const gui::CRect kDropPanel{100, 150, 300, 250};

class TestEditor : public gui::AEffGUIEditor, public gui::CControlListener {
public:
    struct Change {
        int32_t tag;
        float value;
    };
    struct Drop {
        std::vector<std::string> items;
        gui::CPoint where;
    };

    TestEditor();
    bool open(void* parentWindow) override;
    void valueChanged(gui::CControl* control) override;

    // Opens a host window and the editor in it; false when either fails.
    bool openInHost();
    HostWindow* host() const { return hostWindow.get(); }
    void closeHost();
    float value(int tag) const;

    std::vector<Change> changes;
    std::vector<Drop> drops;

private:
    std::unique_ptr<HostWindow> hostWindow;
    gui::CControl* sliders[2] = {};
};

}  // namespace xtest
