// Turns --set requests into parameter indices by the names the plug-in reports.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tools/brunavel-render/RenderOptions.h"

// names[i] is the name of parameter i. A name given by several parameters (the
// low and high value of a range) sets all of them; names match with or without
// their surrounding blanks. False with a one-line reason on the first unknown one.
bool resolveSettings(const std::vector<ParameterSetting>& settings, const std::vector<std::string>& names,
                     std::vector<std::pair<int, float>>& out, std::string& error);
