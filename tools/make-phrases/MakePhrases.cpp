// Writes fuzzing seeds that start from the real format: the plug-in composes under
// a playing transport from each factory preset and a few seeds, and its own program
// and bank chunks, with the phrase state it wrote, are saved.
//
//   make-phrases BUILD_FOLDER OUT_FOLDER
//
// OUT_FOLDER/phrase/NN: phrase states alone (fuzz_PhraseLoad);
// OUT_FOLDER/state/NN:  a first byte 1 (program) or 0 (bank), then the chunk (fuzz_StateChunk).
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "host/AtomicFile.h"
#include "host/ByteCursor.h"
#include "host/PluginInstance.h"
#include "host/PluginLibrary.h"
#include "host/PresetFile.h"

namespace {

// Frames per processReplacing call. It is also the length of each channel's part of the buffer and
// the step of samplePos, so the three cannot drift apart.
constexpr int kBlock = 512;
constexpr int32_t kSeedCall = vst::fourCC('B', 'r', 'S', 'd');

// The audio is thrown away when the buffer goes; what counts is the state the plug-in is left in,
// which chunkOf reads afterwards. There is room for eight output channels and no input.
void play(host::PluginInstance& plugin, int blocks) {
    std::vector<float> buffer(8 * kBlock);
    float* outputs[8];
    // One allocation is shared by all channels: channel 3 starts at float 1536.
    for (int j = 0; j < 8; ++j) outputs[j] = buffer.data() + j * kBlock;
    vst::VstTimeInfo& time = plugin.timeInfo();
    time.sampleRate = 44100.0;
    time.tempo = 120.0;
    time.timeSigNumerator = 4;
    time.timeSigDenominator = 4;
    for (int b = 0; b < blocks; ++b) {
        // The changed flag marks only the first block as a start; later blocks carry on from it.
        // The valid flags tell the plug-in which time fields it may read.
        time.flags = vst::kVstTransportPlaying | (b == 0 ? vst::kVstTransportChanged : 0) | vst::kVstPpqPosValid |
                     vst::kVstTempoValid | vst::kVstTimeSigValid;
        plugin.processReplacing(nullptr, outputs, kBlock);
        time.samplePos += kBlock;
        // Worked out afresh from samplePos, so rounding errors do not add up. After 200 blocks,
        // 102400 samples are 2.32 s, or 4.64 quarter notes: just over one 4/4 bar.
        time.ppqPos = time.samplePos / time.sampleRate * time.tempo / 60.0;
    }
}

// The plug-in hands out a pointer to its own memory, so the bytes are copied before any other call
// can change them. A size of zero or less, or a null pointer, gives an empty vector.
std::vector<uint8_t> chunkOf(host::PluginInstance& plugin, bool isPreset) {
    void* data = nullptr;
    const auto size = plugin.dispatch(vst::effGetChunk, isPreset ? 1 : 0, 0, &data);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return size > 0 && bytes ? std::vector<uint8_t>(bytes, bytes + size) : std::vector<uint8_t>();
}

// The phrase section of a program chunk: whatever follows the rack section.
std::vector<uint8_t> phraseOf(const std::vector<uint8_t>& program) {
    host::ByteCursor in(program.data(), program.size());
    uint32_t count = 0, rackSize = 0;
    // Skips the count, that many 4-byte values, the rack size and the rack. With a count of 10 and
    // a rack of 100 bytes, the phrase starts at byte 4 + 40 + 4 + 100 = 148. A step that fails
    // gives an empty vector, which main rejects.
    if (!in.u32le(count) || !in.skip(size_t(count) * 4) || !in.u32le(rackSize) || !in.skip(rackSize)) return {};
    return std::vector<uint8_t>(in.current(), in.current() + in.remaining());
}

bool save(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::string error;
    if (host::AtomicFile::save(path, bytes.data(), bytes.size(), error)) return true;
    std::fprintf(stderr, "make-phrases: %s: %s\n", path.c_str(), error.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make-phrases BUILD_FOLDER OUT_FOLDER\n");
        return 2;
    }
    const std::string build = argv[1], out = argv[2];
    std::string error;
    // Declared outside the loops so that it outlives every plug-in instance made from it.
    auto library = host::PluginLibrary::load(build + "/brunavel.so", &error);
    if (!library) {
        std::fprintf(stderr, "make-phrases: %s\n", error.c_str());
        return 2;
    }
    std::filesystem::create_directories(out + "/phrase");
    std::filesystem::create_directories(out + "/state");
    int written = 0;
    for (const char* name : {"ambient-pads", "pluck-arpeggio", "percussion", "ensemble"}) {
        host::PresetFile preset;
        const std::string path = build + "/presets/" + name + ".fxp";
        if (!host::PresetFile::load(path, host::kBrunavelId, preset, error)) {
            std::fprintf(stderr, "make-phrases: %s: %s\n", path.c_str(), error.c_str());
            return 2;
        }
        for (uint32_t seed : {1u, 2u, 3u}) {
            // A new instance for each seed, so no phrase or transport position carries over from
            // the case before.
            auto plugin = host::PluginInstance::create(*library);
            if (!plugin) return 2;
            plugin->vendorSpecific(kSeedCall, seed);
            plugin->dispatch(vst::effSetChunk, 1, vst::VstIntPtr(preset.chunk.size()), preset.chunk.data());
            // Long enough to loop some phrase bars and rewrite them.
            play(*plugin, int(seed) * 200);
            const std::vector<uint8_t> program = chunkOf(*plugin, true);
            const std::vector<uint8_t> phrase = phraseOf(program);
            // Also catches the empty result of phraseOf. The run stops here instead of saving a
            // seed without a phrase.
            if (phrase.size() <= 4) {
                std::fprintf(stderr, "make-phrases: %s, seed %u: the plug-in wrote no phrase\n", name, seed);
                return 2;
            }
            // Padded to two digits so that names sort in order: four presets times three seeds
            // give 00 to 11.
            const std::string number = (written < 10 ? "0" : "") + std::to_string(written);
            ++written;
            std::vector<uint8_t> state = {1};
            state.insert(state.end(), program.begin(), program.end());
            std::vector<uint8_t> bank = {0};
            // Taken with no playing since the program chunk, so both describe the same moment.
            const std::vector<uint8_t> bankChunk = chunkOf(*plugin, false);
            bank.insert(bank.end(), bankChunk.begin(), bankChunk.end());
            if (!save(out + "/phrase/" + number, phrase) || !save(out + "/state/" + number + "p", state) ||
                !save(out + "/state/" + number + "b", bank))
                return 2;
        }
    }
    std::printf("make-phrases: %d phrase states and %d chunks in %s\n", written, 2 * written, out.c_str());
    return 0;
}
