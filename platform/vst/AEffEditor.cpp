/*
 * Default editor behaviour: no rectangle, and open just records the host's window until close
 * clears it.
 */
#include "platform/vst/AEffEditor.h"

bool AEffEditor::getRect(vst::ERect** rect) {
    if (rect) *rect = nullptr;
    return false;
}

bool AEffEditor::open(void* parentWindow) {
    systemWindow = parentWindow;
    return true;
}

void AEffEditor::close() { systemWindow = nullptr; }
