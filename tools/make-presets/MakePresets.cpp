// Writes each factory preset table given (presets/*.preset) as an .fxp program
// file of the same base name into the folder given.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "host/PresetFile.h"
#include "host/ReadFile.h"
#include "tools/make-presets/PresetTable.h"
#include "tools/make-presets/ProgramChunk.h"

namespace {

// Upper limit in bytes, 1,048,576, handed to readFile for one table.
constexpr size_t kLargestTable = 1 << 20;

}  // namespace

int main(int argc, char** argv) {
    // Exit code 2 means a wrong call, 1 a table that failed. Tables are handled in order and the
    // first failure ends the run, leaving the files already saved.
    if (argc < 3) {
        std::fprintf(stderr, "usage: make-presets FOLDER TABLE...\n");
        return 2;
    }
    const std::string folder = argv[1];
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    for (int a = 2; a < argc; ++a) {
        const std::string table = argv[a];
        std::vector<uint8_t> bytes;
        std::string error;
        // Declared inside the loop so each table starts from the defaults in FactoryPresets.h and
        // takes over nothing from the table before it.
        presets::FactoryPreset preset;
        if (!host::readFile(table, kLargestTable, bytes, error) ||
            !presets::readPresetTable(std::string(bytes.begin(), bytes.end()), preset, error)) {
            std::fprintf(stderr, "make-presets: %s: %s\n", table.c_str(), error.c_str());
            return 1;
        }
        host::PresetFile file;
        file.kind = host::PresetFile::Kind::Program;
        file.name = preset.name;
        // programChunk writes the same count ahead of its values, as both take it from
        // parameterValues.
        file.parameterCount = int32_t(presets::parameterValues(preset).size());
        file.chunk = presets::programChunk(preset);
        // Folder out and table presets/dusk.preset give out/dusk.fxp. The table's own directory is
        // dropped, so tables sharing a base name map to one path.
        const std::string path = folder + "/" + std::filesystem::path(table).stem().string() + ".fxp";
        if (!file.save(path, error)) {
            std::fprintf(stderr, "make-presets: %s: %s\n", path.c_str(), error.c_str());
            return 1;
        }
    }
    return 0;
}
