/*
 * Converts between a PresetFile and the big-endian bytes of a chunk preset. parse checks the
 * magic, kind, plug-in id and declared size in that order, then reads the program or bank header
 * and copies the chunk; it builds a local result and moves it to the output last, so a refused
 * preset leaves the caller's object unchanged. serialize writes the same layout and patches the
 * size in at the end. load and save put file access around these two.
 */
#include "host/PresetFile.h"

#include <cctype>
#include <cstdio>

#include "host/AtomicFile.h"
#include "host/ByteCursor.h"
#include "host/ByteWriter.h"
#include "host/ReadFile.h"

namespace host {

namespace {

constexpr uint32_t kChunkMagic = uint32_t(vst::fourCC('C', 'c', 'n', 'K'));
constexpr uint32_t kProgramChunk = uint32_t(vst::fourCC('F', 'P', 'C', 'h'));
constexpr uint32_t kBankChunk = uint32_t(vst::fourCC('F', 'B', 'C', 'h'));
constexpr uint32_t kProgramParams = uint32_t(vst::fourCC('F', 'x', 'C', 'k'));
constexpr uint32_t kBankPrograms = uint32_t(vst::fourCC('F', 'x', 'B', 'k'));
constexpr size_t kNameSize = 28;
constexpr size_t kBankReserved = 124;
// Far beyond any chunk the plug-in writes; keeps a bad path from filling memory.
constexpr size_t kMaxFileSize = 64u << 20;

}  // namespace

std::string pluginIdText(int32_t id) {
    const uint32_t u = uint32_t(id);
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = char((u >> shift) & 0xFF);
        // One unprintable byte turns the whole id into hex and drops the letters gathered so far:
        // 0x4B540031 gives "0x4B540031", not "KT". The cast keeps bytes above 127 from reaching
        // isprint as negative values, which it does not accept.
        if (!std::isprint(static_cast<unsigned char>(c))) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "0x%08X", u);
            return hex;
        }
        text += c;
    }
    return text;
}

bool PresetFile::parse(const uint8_t* data, size_t size, int32_t expectedId, PresetFile& out,
                       std::string& error) {
    ByteCursor in(data, size);
    uint32_t magic = 0, byteSize = 0, fxMagic = 0, version = 0, id = 0, fxVersion = 0;
    // Tested apart from the other fields so that a foreign or very short file is called no preset,
    // and only one with the right magic is called truncated.
    if (!in.u32be(magic) || magic != kChunkMagic) {
        error = "not a preset file";
        return false;
    }
    if (!in.u32be(byteSize) || !in.u32be(fxMagic) || !in.u32be(version) || !in.u32be(id) ||
        !in.u32be(fxVersion)) {
        error = "truncated (header incomplete)";
        return false;
    }
    // These kinds are valid presets of the other sort, so they get their own reason instead of the
    // unknown-kind message below.
    if (fxMagic == kProgramParams || fxMagic == kBankPrograms) {
        error = "preset stores a parameter list; only chunk presets (FPCh, FBCh) are supported";
        return false;
    }
    if (fxMagic != kProgramChunk && fxMagic != kBankChunk) {
        error = "not a preset file (unknown kind " + pluginIdText(int32_t(fxMagic)) + ")";
        return false;
    }
    if (int32_t(id) != expectedId) {
        error = "preset for another plug-in (id " + pluginIdText(int32_t(id)) + ", expected " +
                pluginIdText(expectedId) + ")";
        return false;
    }
    // The declared size leaves out the first 8 bytes of the file. The subtraction can't wrap,
    // since 24 header bytes have been read by now, whereas adding 8 to byteSize in 32 bits could.
    if (byteSize > size - 8) {
        error = "truncated (header declares " + std::to_string(uint64_t(byteSize) + 8) +
                " bytes, file has " + std::to_string(size) + ")";
        return false;
    }
    // Bytes after the declared size are not part of the preset.
    ByteCursor body(data, size_t(byteSize) + 8);
    // The new cursor starts at the beginning of the data, so it has to pass the 24 bytes already
    // read.
    body.skip(in.position());

    PresetFile result;
    result.pluginId = int32_t(id);
    result.pluginVersion = int32_t(fxVersion);
    uint32_t chunkSize = 0;
    if (fxMagic == kProgramChunk) {
        result.kind = Kind::Program;
        uint32_t count = 0;
        char name[kNameSize + 1] = {};
        if (!body.u32be(count) || !body.bytes(name, kNameSize) || !body.u32be(chunkSize)) {
            error = "truncated (program header incomplete)";
            return false;
        }
        result.parameterCount = int32_t(count);
        result.name = name;  // the stored name may fill all 28 bytes without a terminator
    } else {
        result.kind = Kind::Bank;
        uint32_t programs = 0, current = 0;
        if (!body.u32be(programs) || !body.u32be(current) || !body.skip(kBankReserved) ||
            !body.u32be(chunkSize)) {
            error = "truncated (bank header incomplete)";
            return false;
        }
        result.programCount = int32_t(programs);
        // Only version 2 and later carry the current program here. The field is read in either
        // case, because the chunk size sits at the same offset in both.
        result.currentProgram = version >= 2 ? int32_t(current) : 0;
    }
    // Must come before the copy, which takes chunkSize bytes from the cursor on trust. A chunk of
    // zero bytes is accepted.
    if (chunkSize > body.remaining()) {
        error = "truncated (chunk declares " + std::to_string(chunkSize) + " bytes, " +
                std::to_string(body.remaining()) + " present)";
        return false;
    }
    result.chunk.assign(body.current(), body.current() + chunkSize);
    out = std::move(result);
    return true;
}

bool PresetFile::load(const std::string& path, int32_t expectedId, PresetFile& out, std::string& error) {
    std::vector<uint8_t> bytes;
    return readFile(path, kMaxFileSize, bytes, error) &&
           parse(bytes.data(), bytes.size(), expectedId, out, error);
}

std::vector<uint8_t> PresetFile::serialize() const {
    ByteWriter w;
    w.u32be(kChunkMagic);
    w.u32be(0);  // byte size, patched below
    w.u32be(kind == Kind::Program ? kProgramChunk : kBankChunk);
    // The header version: banks are written as 2, so that parse reads currentProgram back instead
    // of setting it to 0.
    w.u32be(kind == Kind::Program ? 1 : 2);
    w.u32be(uint32_t(pluginId));
    w.u32be(uint32_t(pluginVersion));
    if (kind == Kind::Program) {
        w.u32be(uint32_t(parameterCount));
        char stored[kNameSize] = {};
        // string::copy adds no terminator. Stopping at 27 bytes leaves at least one zero of the
        // cleared field in place.
        name.copy(stored, kNameSize - 1);
        w.append(reinterpret_cast<const uint8_t*>(stored), kNameSize);
    } else {
        w.u32be(uint32_t(programCount));
        w.u32be(uint32_t(currentProgram));
        for (size_t k = 0; k < kBankReserved; ++k) w.u8(0);
    }
    w.u32be(uint32_t(chunk.size()));
    w.append(chunk.data(), chunk.size());
    // Offset 4 is the size field written as 0 above. A program with a 100-byte chunk takes 60 +
    // 100 = 160 bytes and declares 152.
    w.patchU32be(4, uint32_t(w.size() - 8));
    return std::move(w.bytes());
}

bool PresetFile::save(const std::string& path, std::string& error) const {
    const std::vector<uint8_t> bytes = serialize();
    return AtomicFile::save(path, bytes.data(), bytes.size(), error);
}

}  // namespace host
