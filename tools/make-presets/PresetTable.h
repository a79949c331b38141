// Reads a factory preset from its table (presets/*.preset): a name line, then per
// instrument a section of "key values" lines that change the defaults of
// FactoryPresets.h. presets/README.md lists the keys.
#pragma once

#include <string>

#include "tools/make-presets/FactoryPresets.h"

namespace presets {

// False, with the line and what is wrong in error, for a table with an unknown key,
// a wrong number of values, a value that is not a number or a key outside a section.
bool readPresetTable(const std::string& text, FactoryPreset& preset, std::string& error);

}  // namespace presets
