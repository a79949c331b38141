// .fxp program and .fxb bank files of the opaque-chunk kind: the plug-in's own
// chunk wrapped in the big-endian header that hosts exchange presets with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/vst/VstAbi.h"

namespace host {

inline constexpr int32_t kBrunavelId = vst::fourCC('K', 'T', 'Z', '1');
inline constexpr int32_t kBrunavelVersion = 1;

class PresetFile {
public:
    enum class Kind { Program, Bank };

    Kind kind = Kind::Program;
    int32_t pluginId = kBrunavelId;
    int32_t pluginVersion = kBrunavelVersion;
    std::string name;            // programs; at most 27 characters are stored
    int32_t parameterCount = 0;  // programs: the header's parameter count
    int32_t programCount = 1;    // banks
    int32_t currentProgram = 0;  // banks
    std::vector<uint8_t> chunk;

    // Reads a whole file image of the given size. Anything but an opaque-chunk
    // preset of the plug-in with id expectedId, or a size that disagrees with the
    // bytes given, is refused with a one-line reason.
    static bool parse(const uint8_t* data, size_t size, int32_t expectedId, PresetFile& out,
                      std::string& error);
    static bool load(const std::string& path, int32_t expectedId, PresetFile& out, std::string& error);

    std::vector<uint8_t> serialize() const;
    bool save(const std::string& path, std::string& error) const;
};

// "KTZ1" when all four bytes are printable, else 0x4B545A31 style.
std::string pluginIdText(int32_t id);

}  // namespace host
