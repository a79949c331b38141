#include "editor/InstrumentEditor.h"

InstrumentEditor::InstrumentEditor(AudioEffect* effect) : AEffEditor(effect) {}
InstrumentEditor::~InstrumentEditor() = default;

bool InstrumentEditor::getRect(vst::ERect** out) {
    *out = &rect;
    return true;
}

// No window can be made yet.
bool InstrumentEditor::open(void*) { return false; }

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
