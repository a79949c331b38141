// A VST 2.x plug-in file loaded into this process: the shared object and its entry
// point (VSTPluginMain, else the legacy main).
#pragma once

#include <memory>
#include <string>

#include "platform/vst/VstAbi.h"

namespace host {

class PluginLibrary {
public:
    // Null with a reason in *error when the file cannot be loaded or has no entry point.
    static std::unique_ptr<PluginLibrary> load(const std::string& path, std::string* error = nullptr);
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;
    ~PluginLibrary();

    vst::EntryProc entry() const { return entryPoint; }
    const std::string& path() const { return filePath; }

private:
    PluginLibrary(void* handle, vst::EntryProc entry, std::string path);

    void* handle;
    vst::EntryProc entryPoint;
    std::string filePath;
};

}  // namespace host
