// The editor attachment of an effect: the window rectangle, opening into the
// host's window, closing and the periodic idle call. The effect owns its editor.
#pragma once

#include "platform/vst/VstAbi.h"

class AudioEffect;

class AEffEditor {
public:
    explicit AEffEditor(AudioEffect* effect) : effect(effect) {}
    AEffEditor(const AEffEditor&) = delete;
    AEffEditor& operator=(const AEffEditor&) = delete;
    virtual ~AEffEditor() = default;

    // Stores the address of the editor's own rectangle in *rect; false when it has none.
    virtual bool getRect(vst::ERect** rect);
    // Opens the editor inside the host's window; false when it cannot.
    virtual bool open(void* parentWindow);
    virtual void close();
    virtual void idle() {}
    // Hosts only offer to open editors that can make a window.
    virtual bool hasWindow() const { return false; }

    bool isOpen() const { return systemWindow != nullptr; }

protected:
    AudioEffect* effect;
    void* systemWindow = nullptr;
};
