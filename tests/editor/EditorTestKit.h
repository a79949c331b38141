// What the editor tests share: the plug-in's own pictures, a fake instrument, a
// listener that records what controls report, pixel reads, and where renders go.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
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
    // Looking up a new number inserts an empty slot, which is filled through the reference; a
    // later call with that number returns the same bitmap. The pointer stays owned by this object,
    // so it must not be deleted or kept beyond it.
    gui::CBitmap* operator()(int id) {
        auto& slot = loaded[id];
        if (!slot) slot = std::make_unique<gui::CBitmap>(table, id);
        return slot.get();
    }

private:
    // Declared before the map, so it is ready for the first load and destroyed after the bitmaps
    // built from it.
    gui::BitmapResourceTable table = editorBitmaps();
    std::map<int, std::unique_ptr<gui::CBitmap>> loaded;
};

// An instrument made of plain memory: it answers the editor from stored values and records what
// the editor sends, for tests to read back.
struct FakeInstrument : EditorInstrument {
    struct Change {
        int32_t index;
        float value;
    };
    // With this layout an instrument's sound block takes 76 indices, so four blocks from index 3
    // end at 3 + 4 * 76 = 307, where the composer settings begin. The 563 values reach the end of
    // the last rhythm block, 531 + 32.
    ParameterLayout layout = ParameterLayout::forSoundParameters(38);
    std::vector<float> values = std::vector<float>(563, 0.0f);
    std::vector<Change> automated;

    void getParameterLayout(ParameterLayout& out) const override { out = layout; }
    float getParameter(int32_t index) override {
        return index >= 0 && index < static_cast<int32_t>(values.size()) ? values[index] : 0.0f;
    }
    // Records the change even when the index is out of range, but stores it just for a valid one.
    // It does not call the editor back, so a test that wants a host notification must call the
    // editor's setParameter itself.
    void setParameterAutomated(int32_t index, float value) override {
        automated.push_back({index, value});
        if (index >= 0 && index < static_cast<int32_t>(values.size())) values[index] = value;
    }

    // Four slots per instrument. A load succeeds (status 0) unless the path is in
    // failingPaths, which gives status 999 as a file that could not be read.
    struct Slot {
        std::string file;
        int enabled = 0;
        float pitch = 1.0f;
        float gain = 1.0f;
        // An untouched slot therefore reports the same status as a failed load.
        int status = 999;
    };
    Slot slots[4][4];
    std::vector<std::string> failingPaths;
    int prefills = 0;
    std::vector<std::pair<int, int>> recomposed;  // (instrument, bar)

    static bool valid(int instrument, int slot) { return instrument >= 0 && instrument < 4 && slot >= 0 && slot < 4; }
    // Takes the instrument first, whereas several overrides below receive the slot first; keep the
    // swap when adding one. Null for an invalid pair makes setters do nothing and getters return a
    // default.
    Slot* at(int instrument, int slot) { return valid(instrument, slot) ? &slots[instrument][slot] : nullptr; }

    // The result is true even for a failing path or an invalid slot, so a failure shows in the
    // status alone. The path is kept in the slot either way.
    bool loadSampleFile(int instrument, int slot, const char* path) override {
        if (Slot* s = at(instrument, slot)) {
            s->file = path;
            s->status = 0;
            for (const std::string& failing : failingPaths)
                if (failing == path) s->status = 999;
        }
        return true;
    }
    std::string getSampleFile(int instrument, int slot) override {
        const Slot* s = at(instrument, slot);
        return s ? s->file : std::string();
    }
    void setSampleEnabled(int enabled, int slot, int instrument) override {
        if (Slot* s = at(instrument, slot)) s->enabled = enabled;
    }
    int getSampleEnabled(int slot, int instrument) override {
        const Slot* s = at(instrument, slot);
        return s ? s->enabled : 0;
    }
    void setSamplePitch(int instrument, int slot, float value) override {
        if (Slot* s = at(instrument, slot)) s->pitch = value;
    }
    float getSamplePitch(int instrument, int slot) override {
        const Slot* s = at(instrument, slot);
        return s ? s->pitch : 1.0f;
    }
    void setSampleGain(float value, int slot, int instrument) override {
        if (Slot* s = at(instrument, slot)) s->gain = value;
    }
    float getSampleGain(int slot, int instrument) override {
        const Slot* s = at(instrument, slot);
        return s ? s->gain : 1.0f;
    }
    int getSampleStatus(int slot, int instrument) override {
        const Slot* s = at(instrument, slot);
        return s ? s->status : 999;
    }
    void prefill() override { ++prefills; }
    void recomposeBar(int instrument, int bar) override { recomposed.emplace_back(instrument, bar); }
};

struct Recorder : gui::CControlListener {
    struct Report {
        int32_t tag;
        float value;
    };
    std::vector<Report> reports;
    // Copies tag and value at the moment of the call, so later moves of the control do not alter
    // earlier reports.
    void valueChanged(gui::CControl* control) override { reports.push_back({control->getTag(), control->getValue()}); }
};

// Reads one pixel as a 32-bit word with red in bits 16 to 23, green in 8 to 15 and blue in the
// lowest eight: 0x151921 gives {21, 25, 33}. The caller must keep x and y inside the back buffer.
inline gui::CColor pixel(gui::CFrame& frame, int x, int y) {
    const gui::PixelBuffer& s = frame.getBackBuffer();
    const auto* row = s.pixels() + y * s.stride();
    const uint32_t p = reinterpret_cast<const uint32_t*>(row)[x];
    return {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p)};
}

// A file name in the build folder's render directory (made on first use).
std::string renderPath(const std::string& name);

}  // namespace editortest
