// Where a sample file is looked for when it is missing at its stored path:
// stored states may carry Windows paths from another machine, so the file's
// base name is tried in the folder "sound" below the plug-in's directory.
#pragma once

#include <string>
#include <string_view>

// "<directory>/sound/<base name>", or "" when there is no base name or no directory.
std::string fallbackSamplePath(std::string_view storedPath, std::string_view directory);
