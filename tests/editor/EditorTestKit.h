// What the editor tests share: the plug-in's own pictures, a fake instrument, a
// listener that records what controls report, pixel reads, and where renders go.
#pragma once

#include <cairo.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "editor/EditorInstrument.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CControl.h"
#include "platform/gui/CFrame.h"
#include "resources/EditorBitmaps.h"

namespace editortest {

// The editor's pictures by number, loaded once per test.
class Pictures {
public:
    gui::CBitmap* operator()(int id) {
        auto& slot = loaded[id];
        if (!slot) slot = std::make_unique<gui::CBitmap>(table, id);
        return slot.get();
    }

private:
    gui::BitmapResourceTable table = editorBitmaps();
    std::map<int, std::unique_ptr<gui::CBitmap>> loaded;
};

struct FakeInstrument : EditorInstrument {
    struct Change {
        int32_t index;
        float value;
    };
    ParameterLayout layout = ParameterLayout::forSoundParameters(38);
    std::vector<float> values = std::vector<float>(563, 0.0f);
    std::vector<Change> automated;

    void getParameterLayout(ParameterLayout& out) const override { out = layout; }
    float getParameter(int32_t index) override {
        return index >= 0 && index < static_cast<int32_t>(values.size()) ? values[index] : 0.0f;
    }
    void setParameterAutomated(int32_t index, float value) override {
        automated.push_back({index, value});
        if (index >= 0 && index < static_cast<int32_t>(values.size())) values[index] = value;
    }
};

struct Recorder : gui::CControlListener {
    struct Report {
        int32_t tag;
        float value;
    };
    std::vector<Report> reports;
    void valueChanged(gui::CControl* control) override { reports.push_back({control->getTag(), control->getValue()}); }
};

inline gui::CColor pixel(gui::CFrame& frame, int x, int y) {
    cairo_surface_t* s = frame.getBackBuffer();
    cairo_surface_flush(s);
    const auto* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
    const uint32_t p = reinterpret_cast<const uint32_t*>(row)[x];
    return {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p)};
}

// A file name in the build folder's render directory (made on first use).
std::string renderPath(const std::string& name);

}  // namespace editortest
