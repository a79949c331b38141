#include "editor/InstrumentEditor.h"

InstrumentEditor::InstrumentEditor(InstrumentEffect* effect) : effect(effect) {}
InstrumentEditor::~InstrumentEditor() = default;

void InstrumentEditor::setParameter(int, float) {}
