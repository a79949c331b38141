#include "editor/InstrumentEditor.h"

#include "platform/gui/CFrame.h"

#if __has_include("resources/EditorBitmaps.h")
#include "resources/EditorBitmaps.h"
#else
// The pictures are not built into this tree: the window shows its plain fill.
inline gui::BitmapResourceTable editorBitmaps() { return {}; }
#endif

namespace {

// Shown where the background picture is missing.
constexpr gui::CColor kPlainBackground{28, 30, 36};

}  // namespace

InstrumentEditor::InstrumentEditor(AudioEffect* effect)
    : AEffGUIEditor(effect, kWidth, kHeight, editorBitmaps()) {}

InstrumentEditor::~InstrumentEditor() { InstrumentEditor::close(); }

bool InstrumentEditor::open(void* parentWindow) {
    if (!AEffGUIEditor::open(parentWindow)) return false;
    background = std::make_unique<gui::CBitmap>(bitmapTable(), kBackgroundBitmap);
    auto* frame = new gui::CFrame({0, 0, kWidth, kHeight}, this);
    frame->setBackgroundColor(kPlainBackground);
    if (background->isLoaded()) frame->setBackground(background.get());
    return showFrame(frame);
}

void InstrumentEditor::close() {
    AEffGUIEditor::close();
    background.reset();
}

void InstrumentEditor::setParameter(int index, float value) {
    lastIndex = index;
    lastValue = value;
}

void InstrumentEditor::setNoteRange(int offset, int count) {
    noteOffset_ = offset;
    noteCount_ = count;
}

void InstrumentEditor::showMessage(const char* text) {
    if (messageShown || !text) return;
    messageShown = true;
    shownMessage = text;
}
