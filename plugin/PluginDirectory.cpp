#include "plugin/PluginDirectory.h"

#include <dlfcn.h>

std::string pluginDirectory() {
    // Any address inside this module names the file it was loaded from.
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&pluginDirectory), &info) == 0 || !info.dli_fname) return {};
    const std::string file(info.dli_fname);
    const size_t separator = file.find_last_of('/');
    return separator == std::string::npos ? std::string() : file.substr(0, separator);
}
