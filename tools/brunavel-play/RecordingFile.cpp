#include "tools/brunavel-play/RecordingFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/WavFile.h"

namespace {

constexpr auto kFormat = host::SampleFormat::Pcm24;

// Writes all of `size` bytes at `offset` (append when negative), counting what
// the system took in `taken`; false with errno set when it took less.
bool writeAll(int fd, const uint8_t* data, size_t size, off_t offset, uint64_t& taken) {
    while (size > 0) {
        const ssize_t n = offset < 0 ? ::write(fd, data, size) : ::pwrite(fd, data, size, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        taken += uint64_t(n);
        data += n;
        size -= size_t(n);
        if (offset >= 0) offset += n;
    }
    return true;
}

}  // namespace

RecordingFile::~RecordingFile() {
    std::string ignored;
    finish(frames(), ignored);
}

bool RecordingFile::create(const std::string& path, int sampleRate, std::string& error) {
    path_ = path;
    sampleRate_ = sampleRate;
    confirmedBytes_ = 0;
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) return fail("cannot create", error);
    const std::vector<uint8_t> header = host::WavFile::header(2, sampleRate, kFormat, 0);
    headerBytes_ = header.size();
    uint64_t ignored = 0;
    if (!writeAll(fd_, header.data(), header.size(), -1, ignored)) {
        fail("cannot write", error);
        // A half-made file of ours goes; a device such as /dev/full stays what it is.
        struct stat info {};
        const bool regular = ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode);
        ::close(fd_);
        fd_ = -1;
        if (regular) ::unlink(path.c_str());
        return false;
    }
    return true;
}

bool RecordingFile::write(const float* left, const float* right, size_t frames, std::string& error) {
    if (fd_ < 0) {
        error = path_ + ": not open";
        return false;
    }
    if (!host::WavFile::fits(2, kFormat, this->frames() + frames)) {
        error = path_ + ": too long for a WAV file (4 GB)";
        return false;
    }
    const float* planar[2] = {left, right};
    buffer_.clear();
    host::WavFile::encode(planar, frames, 2, kFormat, buffer_);
    const bool complete = writeAll(fd_, buffer_.data(), buffer_.size(), -1, confirmedBytes_);
    if (!complete) fail("cannot write", error);
    // A failed write keeps what came before it; the header says how much that is.
    std::string headerError;
    const bool described = writeHeader(this->frames(), headerError);
    if (complete && !described) error = headerError;
    return complete && described;
}

bool RecordingFile::writeHeader(uint64_t frames, std::string& error) {
    const uint64_t dataBytes = frames * kFrameBytes;
    const std::vector<uint8_t> header = host::WavFile::header(2, sampleRate_, kFormat, dataBytes);
    uint64_t ignored = 0;
    const size_t dataSizeOffset = headerBytes_ - 4;
    if (!writeAll(fd_, header.data() + host::WavFile::kRiffSizeOffset, 4, off_t(host::WavFile::kRiffSizeOffset),
                  ignored) ||
        !writeAll(fd_, header.data() + dataSizeOffset, 4, off_t(dataSizeOffset), ignored))
        return fail("cannot write the header", error);
    return true;
}

bool RecordingFile::finish(uint64_t frames, std::string& error) {
    if (fd_ < 0) return true;
    frames = std::min(frames, this->frames());
    // Bytes of a frame cut short, or past the frames kept, would read as a chunk.
    bool ok = true;
    if (::ftruncate(fd_, off_t(headerBytes_ + frames * kFrameBytes)) != 0 && errno != EINVAL)
        ok = fail("cannot cut to the last whole frame", error);
    ok = writeHeader(frames, error) && ok;
    if (::close(fd_) != 0 && ok) ok = fail("cannot close", error);
    fd_ = -1;
    return ok;
}

bool RecordingFile::fail(const std::string& what, std::string& error) {
    error = path_ + ": " + what + ": " + std::strerror(errno);
    return false;
}
