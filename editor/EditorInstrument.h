// What the editor needs of the instrument it shows: the parameter layout, the
// parameter values, the way user changes go out (through the host's automation),
// the channels' sample slots and the two composing commands.
// InstrumentEffect implements it; tests give the editor a fake.
#pragma once

#include <cstdint>
#include <string>

#include "editor/ParameterLayout.h"

class EditorInstrument {
public:
    virtual ~EditorInstrument() = default;
    virtual void getParameterLayout(ParameterLayout& layout) const = 0;
    virtual float getParameter(int32_t index) = 0;
    // Sets the parameter as the user's change and reports it to the host.
    virtual void setParameterAutomated(int32_t index, float value) = 0;

    // Sample slots. The argument orders are part of the contract and differ from call
    // to call (enabled and gain come first, the instrument last). A status of 0 means
    // the slot's file is loaded and usable.
    virtual bool loadSampleFile(int instrument, int slot, const char* path) = 0;
    virtual std::string getSampleFile(int instrument, int slot) = 0;
    virtual void setSampleEnabled(int enabled, int slot, int instrument) = 0;
    virtual int getSampleEnabled(int slot, int instrument) = 0;
    virtual void setSamplePitch(int instrument, int slot, float value) = 0;
    virtual float getSamplePitch(int instrument, int slot) = 0;
    virtual void setSampleGain(float value, int slot, int instrument) = 0;
    virtual float getSampleGain(int slot, int instrument) = 0;
    virtual int getSampleStatus(int slot, int instrument) = 0;

    // A new phrase for every instrument; a new phrase bar (0 .. 5) for one.
    virtual void prefill() = 0;
    virtual void recomposeBar(int instrument, int bar) = 0;
};
