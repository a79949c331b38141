// The folder the plug-in's shared library was loaded from, for finding the sample
// folder next to it when the host does not tell us its directory.
#pragma once

#include <string>

// The folder without a trailing separator, or "" when the loader cannot say.
std::string pluginDirectory();
