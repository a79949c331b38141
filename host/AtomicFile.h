// An output file that appears under its name only when it is complete: the bytes
// go to a hidden temporary file in the same folder, which `commit` renames into
// place. Dropped uncommitted (error, crash of the writer's caller, early exit),
// the temporary file is removed, so no partial output is ever left behind.
// Only a regular file, or a name not taken yet, is ever replaced: a symbolic link
// is followed and its target replaced, a character device (/dev/null) is written
// to in place, and a FIFO, socket or block device is refused.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace host {

class AtomicFile {
public:
    AtomicFile() = default;
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;
    ~AtomicFile();

    bool open(const std::string& path, std::string& error);
    bool write(const void* data, size_t size, std::string& error);
    // Overwrites bytes already written (headers whose sizes are known only at the end).
    bool writeAt(uint64_t offset, const void* data, size_t size, std::string& error);
    bool commit(std::string& error);
    void discard();

    // Writes a whole buffer to path with the same guarantee.
    static bool save(const std::string& path, const void* data, size_t size, std::string& error);

private:
    // The system's side: the temporary file renamed over path, and one removed.
    static bool replace(const std::string& temporary, const std::string& path, std::string& error);
    static void remove(const std::string& path);

    std::FILE* file_ = nullptr;
    std::string path_;
    std::string temporary_;
};

}  // namespace host
