#include "host/PluginLibrary.h"

#include <dlfcn.h>

namespace host {

std::unique_ptr<PluginLibrary> PluginLibrary::load(const std::string& path, std::string* error) {
    // The plug-in stays mapped once loaded, as in most hosts: the system libraries its
    // editor draws with (cairo, pixman) keep memory from their load-time constructors
    // that unloading would strand.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
        if (error) *error = dlerror();
        return nullptr;
    }
    void* symbol = dlsym(handle, "VSTPluginMain");
    if (!symbol) symbol = dlsym(handle, "main");
    if (!symbol) {
        if (error) *error = "no VSTPluginMain or main in " + path;
        dlclose(handle);
        return nullptr;
    }
    return std::unique_ptr<PluginLibrary>(
        new PluginLibrary(handle, reinterpret_cast<vst::EntryProc>(symbol), path));
}

PluginLibrary::PluginLibrary(void* handle, vst::EntryProc entry, std::string path)
    : handle(handle), entryPoint(entry), filePath(std::move(path)) {}

PluginLibrary::~PluginLibrary() { dlclose(handle); }

}  // namespace host
