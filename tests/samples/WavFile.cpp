/*
 * Builds WAV files in memory and writes files into a temporary folder. wavBytes assembles the fmt
 * chunk, puts it in order with the extra chunks and the data, and wraps the whole in a RIFF chunk;
 * putChunk does the framing at both levels. Size fields can be overridden, so a header may
 * contradict the bytes behind it. TempDir owns the folder and converts between UTF-8 strings and
 * native paths.
 */
#include "WavFile.h"

#include <filesystem>
#include <fstream>
#include <random>

namespace {

// A path built from char8_t text is read as UTF-8 on every platform; from a plain string, Windows
// would use its own code page.
std::filesystem::path fromUtf8(const std::string& path) {
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

std::string toUtf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, static_cast<uint16_t>(v));
    put16(out, static_cast<uint16_t>(v >> 16));
}

// The declared size goes out as given and may differ from the body. A body of odd length gets a
// zero pad byte that the size does not count: 3 bytes are declared as 3 and take 4. The id needs
// at least four characters.
void putChunk(std::vector<uint8_t>& out, const std::string& id, uint32_t declared,
              const std::vector<uint8_t>& body) {
    out.insert(out.end(), id.begin(), id.begin() + 4);
    put32(out, declared);
    out.insert(out.end(), body.begin(), body.end());
    if (body.size() % 2) out.push_back(0);
}

void putChunks(std::vector<uint8_t>& out, const std::vector<ExtraChunk>& chunks) {
    for (const ExtraChunk& c : chunks)
        putChunk(out, c.id, static_cast<uint32_t>(c.body.size()), c.body);
}

}  // namespace

std::vector<uint8_t> pcm16(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> out;
    // The cast keeps the bits, so -200 becomes 0xFF38 and is stored as 38 FF.
    for (int16_t s : samples) put16(out, static_cast<uint16_t>(s));
    return out;
}

std::vector<uint8_t> pcm8(const std::vector<uint8_t>& samples) { return samples; }

std::vector<uint8_t> constant16(size_t frames, int16_t value) {
    return pcm16(std::vector<int16_t>(frames, value));
}

std::vector<uint8_t> wavBytes(const WavLayout& layout, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> fmt;
    put16(fmt, layout.formatTag);
    put16(fmt, layout.channels);
    put32(fmt, layout.rate);
    const uint16_t align =
        layout.blockAlign.value_or(static_cast<uint16_t>(layout.channels * (layout.bits / 8)));
    // The byte rate follows the alignment in use, so an overridden blockAlign changes both fields.
    put32(fmt, layout.rate * align);
    put16(fmt, align);
    put16(fmt, layout.bits);
    // The sixteen bytes above are written first, so a smaller size cuts off the last fields and a
    // larger one appends zeros.
    fmt.resize(layout.fmtBytes.value_or(16), 0);

    std::vector<uint8_t> form = {'W', 'A', 'V', 'E'};
    putChunks(form, layout.beforeFmt);
    putChunk(form, "fmt ", static_cast<uint32_t>(fmt.size()), fmt);
    putChunks(form, layout.beforeData);
    putChunk(form, "data", layout.declaredDataBytes.value_or(static_cast<uint32_t>(data.size())),
             data);
    putChunks(form, layout.afterData);

    std::vector<uint8_t> file;
    putChunk(file, "RIFF", layout.declaredRiffBytes.value_or(static_cast<uint32_t>(form.size())),
             form);
    return file;
}

// A name no other test run has taken: creating the folder is what claims it.
TempDir::TempDir() {
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    std::random_device random;
    // create_directory answers false for a name already in use, and the loop then draws another.
    // After a hundred failures root stays empty, which the destructor checks.
    for (int attempt = 0; attempt < 100 && root.empty(); ++attempt) {
        const std::filesystem::path candidate = base / ("brunavel-" + std::to_string(random()));
        std::error_code error;
        if (std::filesystem::create_directory(candidate, error)) root = toUtf8(candidate);
    }
}

TempDir::~TempDir() {
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    if (!root.empty()) std::filesystem::remove_all(fromUtf8(root), ignored);
}

std::string TempDir::write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    const std::filesystem::path file = fromUtf8(root) / fromUtf8(name);
    std::filesystem::create_directories(file.parent_path());
    // Binary mode keeps Windows from turning a 0x0A byte into two. The stream is closed on return,
    // so the caller finds the file complete.
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return toUtf8(file);
}
