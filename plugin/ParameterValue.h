// Parameter values live in 0..1: hosts and chunks may send anything else, NaN
// included, and it is pulled into that range before it reaches the engine.
#pragma once

namespace parameterValue {

inline float clampToUnit(float value) {
    if (!(value >= 0.0f)) return 0.0f;
    return value > 1.0f ? 1.0f : value;
}

}  // namespace parameterValue
