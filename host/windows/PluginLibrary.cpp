/*
 * Loads a plug-in DLL, finds its entry point and ties the module's lifetime to a PluginLibrary
 * object. load() yields either a complete object or null with an optional message.
 */
#include "host/PluginLibrary.h"

#include <windows.h>

#include "platform/os/SystemError.h"
#include "platform/os/WidePath.h"

namespace host {

std::unique_ptr<PluginLibrary> PluginLibrary::load(const std::string& path, std::string* error) {
    // The plug-in's own folder is searched for the libraries it needs, not ours.
    HMODULE module = LoadLibraryExW(os::widePath(path).c_str(), nullptr,
                                    LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    if (!module) {
        if (error) *error = path + ": " + os::lastErrorText();
        return nullptr;
    }
    FARPROC symbol = GetProcAddress(module, "VSTPluginMain");
    // The older entry name "main" is tried only when "VSTPluginMain" is absent.
    if (!symbol) symbol = GetProcAddress(module, "main");
    if (!symbol) {
        if (error) *error = "no VSTPluginMain or main in " + path;
        // No object owns the module yet, so it is released by hand.
        FreeLibrary(module);
        return nullptr;
    }
    return std::unique_ptr<PluginLibrary>(
        new PluginLibrary(module, reinterpret_cast<vst::EntryProc>(reinterpret_cast<void*>(symbol)), path));
}

PluginLibrary::PluginLibrary(void* handle, vst::EntryProc entry, std::string path)
    : handle(handle), entryPoint(entry), filePath(std::move(path)) {}

// The entry point may be unmapped after this, so nothing from the plug-in may be used once the
// object is gone.
PluginLibrary::~PluginLibrary() { FreeLibrary(static_cast<HMODULE>(handle)); }

}  // namespace host
