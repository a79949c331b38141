#include "plugin/PluginDirectory.h"

#include "platform/os/ModuleFolder.h"

// Any address inside this module names the file it was loaded from.
std::string pluginDirectory() { return os::moduleFolder(reinterpret_cast<const void*>(&pluginDirectory)); }
