// The plug-in's editor. It is told every parameter change (and the phrase bar an
// instrument plays, as the pseudo-index 15000) and reflects it in its window.
// Until the window exists it keeps what it is told, and cannot be opened.
#pragma once

#include <string>

#include "platform/vst/AEffEditor.h"

class InstrumentEditor : public AEffEditor {
public:
    static constexpr int kPhraseBarIndex = 15000;
    static constexpr int kWidth = 790;
    static constexpr int kHeight = 501;

    explicit InstrumentEditor(AudioEffect* effect);
    ~InstrumentEditor() override;

    bool getRect(vst::ERect** rect) override;
    bool open(void* parentWindow) override;

    virtual void setParameter(int index, float value);
    void setNoteRange(int offset, int count);
    // The message box; only the first message is shown.
    void showMessage(const char* text);

    int noteOffset() const { return noteOffset_; }
    int noteCount() const { return noteCount_; }
    int lastParameterIndex() const { return lastIndex; }
    float lastParameterValue() const { return lastValue; }
    const std::string& message() const { return shownMessage; }

private:
    vst::ERect rect{0, 0, kHeight, kWidth};
    int noteOffset_ = 0;
    int noteCount_ = 0;
    int lastIndex = -1;
    float lastValue = 0.0f;
    bool messageShown = false;
    std::string shownMessage;
};
