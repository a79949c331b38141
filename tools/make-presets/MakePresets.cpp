// Writes the factory presets as .fxp program files into the folder given.
#include <cstdio>
#include <filesystem>
#include <string>

#include "host/PresetFile.h"
#include "tools/make-presets/FactoryPresets.h"
#include "tools/make-presets/ProgramChunk.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-presets FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    for (const presets::FactoryPreset& preset : presets::factoryPresets()) {
        host::PresetFile file;
        file.kind = host::PresetFile::Kind::Program;
        file.name = preset.name;
        file.parameterCount = int32_t(presets::parameterValues(preset).size());
        file.chunk = presets::programChunk(preset);
        const std::string path = folder + "/" + preset.file + ".fxp";
        std::string error;
        if (!file.save(path, error)) {
            std::fprintf(stderr, "make-presets: %s: %s\n", path.c_str(), error.c_str());
            return 1;
        }
    }
    return 0;
}
