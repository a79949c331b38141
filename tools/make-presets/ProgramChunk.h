// The plug-in's program chunk for a factory preset: the parameter values in the
// plug-in's index layout, then the rack's sample setup; no phrase, so the
// composer writes a fresh one from the render's seed.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/make-presets/FactoryPresets.h"

namespace presets {

std::vector<float> parameterValues(const FactoryPreset& preset);
std::vector<uint8_t> programChunk(const FactoryPreset& preset);

}  // namespace presets
