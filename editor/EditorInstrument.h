// What the editor needs of the instrument it shows: the parameter layout, the
// parameter values, and the way user changes go out (through the host's automation).
// InstrumentEffect implements it; tests give the editor a fake.
#pragma once

#include <cstdint>

#include "editor/ParameterLayout.h"

class EditorInstrument {
public:
    virtual ~EditorInstrument() = default;
    virtual void getParameterLayout(ParameterLayout& layout) const = 0;
    virtual float getParameter(int32_t index) = 0;
    // Sets the parameter as the user's change and reports it to the host.
    virtual void setParameterAutomated(int32_t index, float value) = 0;
};
