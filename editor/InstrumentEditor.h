// The plug-in's editor. It is told every parameter change (and the phrase bar an
// instrument plays, as the pseudo-index 15000) and reflects it in its window.
#pragma once

#include <memory>
#include <string>

#include "platform/gui/AEffGUIEditor.h"
#include "platform/gui/CBitmap.h"

class InstrumentEditor : public gui::AEffGUIEditor {
public:
    static constexpr int kPhraseBarIndex = 15000;
    static constexpr int kWidth = 790;
    static constexpr int kHeight = 501;
    static constexpr int kBackgroundBitmap = 108;

    explicit InstrumentEditor(AudioEffect* effect);
    ~InstrumentEditor() override;

    bool open(void* parentWindow) override;
    void close() override;
    // The window has no controls yet, so hosts are not offered it.
    bool hasWindow() const override { return false; }

    void setParameter(int index, float value) override;
    void setNoteRange(int offset, int count);
    // The message box; only the first message is shown.
    void showMessage(const char* text);

    int noteOffset() const { return noteOffset_; }
    int noteCount() const { return noteCount_; }
    int lastParameterIndex() const { return lastIndex; }
    float lastParameterValue() const { return lastValue; }
    const std::string& message() const { return shownMessage; }

private:
    std::unique_ptr<gui::CBitmap> background;
    int noteOffset_ = 0;
    int noteCount_ = 0;
    int lastIndex = -1;
    float lastValue = 0.0f;
    bool messageShown = false;
    std::string shownMessage;
};
