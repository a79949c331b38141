/*
 * Turns a failed sample load into a short phrase for the user. describeSampleProblem settles on a
 * file, the given path or else the fallback, opens it and reads its first bytes; each step that
 * fails returns its own wording. Otherwise formatOf names the format from those bytes, passing
 * RIFF/WAVE data on to wavFormat for the encoding. No state is kept between calls.
 */
#include "sound/SampleProblem.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/LittleEndian.h"
#include "platform/files/FileStatus.h"
#include "platform/files/InputFile.h"
#include "sound/SamplePath.h"

namespace {

// The header's "fmt " chunk lies within the first bytes of any WAV file we name.
constexpr size_t kHeaderBytes = 4096;

bool startsWith(const uint8_t* bytes, size_t size, const char* text) {
    const size_t length = std::strlen(text);
    return size >= length && std::memcmp(bytes, text, length) == 0;
}

// Expects at least 12 bytes, which formatOf has checked: the chunks begin after "RIFF", the size
// and "WAVE".
std::string wavFormat(const uint8_t* bytes, size_t size) {
    for (size_t at = 12; at + 8 <= size;) {
        const uint32_t length = littleEndian::readU32(bytes + at + 4);
        if (std::memcmp(bytes + at, "fmt ", 4) == 0 && at + 8 + 16 <= size) {
            // The format data begins 8 bytes into the chunk: the tag is its first two bytes, the
            // bit depth its bytes 14 and 15, hence at + 22.
            const uint16_t tag = uint16_t(bytes[at + 8] | bytes[at + 9] << 8);
            const uint16_t bits = uint16_t(bytes[at + 22] | bytes[at + 23] << 8);
            char text[64];
            if (tag == 1) std::snprintf(text, sizeof text, "WAV, %u-bit PCM", unsigned(bits));
            else if (tag == 3) std::snprintf(text, sizeof text, "WAV, %u-bit float", unsigned(bits));
            else if (tag == 0xFFFE) std::snprintf(text, sizeof text, "WAV, extensible, %u-bit", unsigned(bits));
            else std::snprintf(text, sizeof text, "WAV, format tag %u", unsigned(tag));
            return text;
        }
        // Keeps the walk inside the bytes read, and the sum below from overflowing on a huge
        // length.
        if (length > size - at - 8) break;
        // Chunks are padded to even size: one at 12 with length 5 puts the next at 12 + 8 + 5 + 1
        // = 26.
        at += 8 + length + (length & 1);
    }
    return "WAV without a format chunk";
}

std::string formatOf(const uint8_t* bytes, size_t size) {
    if (startsWith(bytes, size, "RIFF") && size >= 12 && std::memcmp(bytes + 8, "WAVE", 4) == 0)
        return wavFormat(bytes, size);
    if (startsWith(bytes, size, "RIFF")) return "RIFF, not WAVE";
    if (startsWith(bytes, size, "RF64")) return "RF64";
    if (startsWith(bytes, size, "fLaC")) return "FLAC";
    if (startsWith(bytes, size, "OggS")) return "Ogg";
    if (startsWith(bytes, size, "FORM") && size >= 12 &&
        (std::memcmp(bytes + 8, "AIFF", 4) == 0 || std::memcmp(bytes + 8, "AIFC", 4) == 0))
        return "AIFF";
    // Without an ID3 tag, eleven set bits in a row mark a frame header, as in FF FB.
    if (startsWith(bytes, size, "ID3") || (size >= 2 && bytes[0] == 0xFF && (bytes[1] & 0xE0) == 0xE0)) return "MP3";
    return "not a sound file";
}

}  // namespace

std::string describeSampleProblem(const std::string& path, const std::string& directory) {
    std::string file = path;
    if (!files::exists(file)) {
        file = fallbackSamplePath(path, directory);
        if (file.empty() || !files::exists(file))
            return file.empty() ? "not found" : "not found (nor as " + file + ")";
    }
    files::InputFile input;
    switch (input.open(file)) {
    case files::OpenResult::opened: break;
    // Still possible after the exists checks, as the file can vanish in between.
    case files::OpenResult::missing: return "not found";
    case files::OpenResult::notRegularFile: return "not a regular file";
    case files::OpenResult::unreadable: return "cannot be read: " + input.error();
    }
    uint8_t bytes[kHeaderBytes];
    const size_t got = input.readAt(0, bytes, sizeof bytes);
    if (!input.error().empty()) return "cannot be read: " + input.error();
    const std::string format = formatOf(bytes, got);
    // Names the file only when the fallback was used, since the user knows the other path already.
    const std::string where = file == path ? "" : " (" + file + ")";
    // The decoder takes every sound file it knows by its contents; one it refused that still
    // looks like a sound file is damaged or in an encoding it has no decoder for.
    if (format == "not a sound file" || format == "RIFF, not WAVE") return "unsupported format (" + format + ")" + where;
    return "could not be decoded (" + format + ")" + where;
}
