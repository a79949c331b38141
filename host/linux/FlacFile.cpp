/*
 * Encodes planar float audio to FLAC by giving libsndfile a set of callbacks that work on a Sink
 * instead of a file name. create() opens the sink's file and starts the encoder, write() quantizes
 * and interleaves each block, and commit() closes the encoder before committing the file. The
 * callbacks can report only a short count, so the cause of a failed write is kept in Sink::error
 * and preferred over libsndfile's own text.
 */
#include "host/linux/FlacFile.h"
#include "host/FlacWriter.h"

#include <algorithm>
#include <cstdio>
#include <sndfile.h>

namespace host {

namespace {

FlacFile::Sink& sinkOf(void* user) { return *static_cast<FlacFile::Sink*>(user); }

sf_count_t sinkLength(void* user) { return sf_count_t(sinkOf(user).length); }

sf_count_t sinkSeek(sf_count_t offset, int whence, void* user) {
    FlacFile::Sink& sink = sinkOf(user);
    const sf_count_t base = whence == SEEK_CUR ? sf_count_t(sink.position) : whence == SEEK_END ? sf_count_t(sink.length) : 0;
    const sf_count_t target = base + offset;
    // Refusing targets past the end keeps position at or below length, which the subtraction in
    // sinkWrite relies on.
    if (target < 0 || uint64_t(target) > sink.length) return -1;
    sink.position = uint64_t(target);
    return target;
}

sf_count_t sinkRead(void*, sf_count_t, void*) { return 0; }

// Appends go straight to the file; the encoder's final rewrite of the header goes
// back over bytes already written.
sf_count_t sinkWrite(const void* data, sf_count_t count, void* user) {
    FlacFile::Sink& sink = sinkOf(user);
    // After the first failure nothing more is written, so the stored error stays the original one.
    if (count <= 0 || !sink.error.empty()) return 0;
    const auto* bytes = static_cast<const uint8_t*>(data);
    const size_t total = size_t(count);
    // Splits the block at the current end of the file. With length 1000 and position 990, 30 bytes
    // become 10 rewritten in place and 20 appended, leaving position and length at 1020.
    const size_t over = size_t(std::min<uint64_t>(total, sink.length - sink.position));
    if ((over > 0 && !sink.file.writeAt(sink.position, bytes, over, sink.error)) ||
        (total > over && !sink.file.write(bytes + over, total - over, sink.error)))
        return 0;
    sink.position += total;
    sink.length = std::max(sink.length, sink.position);
    return count;
}

sf_count_t sinkTell(void* user) { return sf_count_t(sinkOf(user).position); }

SF_VIRTUAL_IO sinkCallbacks = {sinkLength, sinkSeek, sinkRead, sinkWrite, sinkTell};

}  // namespace

// The encoder must close while sink_ is still alive, because sf_close can write through the
// callbacks.
FlacFile::~FlacFile() { close(); }

void FlacFile::close() {
    if (encoder_) sf_close(encoder_);
    encoder_ = nullptr;
}

bool FlacFile::create(const std::string& path, int channels, int sampleRate, int bits, std::string& error) {
    // An earlier encoder is finished before the sink it points to is reset and reopened.
    close();
    if (channels < 1 || channels > 8 || sampleRate < 1 || sampleRate > 655350 || (bits != 16 && bits != 24)) {
        error = "unsupported channel count, sample rate or sample size for FLAC";
        return false;
    }
    sink_.position = sink_.length = 0;
    sink_.error.clear();
    if (!sink_.file.open(path, error)) return false;
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = sampleRate;
    info.format = SF_FORMAT_FLAC | (bits == 24 ? SF_FORMAT_PCM_24 : SF_FORMAT_PCM_16);
    encoder_ = sf_open_virtual(&sinkCallbacks, SFM_WRITE, &info, &sink_);
    if (!encoder_) {
        error = sink_.error.empty() ? std::string("cannot start the FLAC encoder: ") + sf_strerror(nullptr) : sink_.error;
        sink_.file.discard();
        return false;
    }
    channels_ = channels;
    bits_ = bits;
    return true;
}

bool FlacFile::write(const float* const* planar, size_t frames, std::string& error) {
    if (!encoder_) {
        error = "file is not open";
        return false;
    }
    // libsndfile takes integers left-aligned in 32 bits and drops the low bits.
    buffer_.resize(frames * size_t(channels_));
    // Interleaves by frame and shifts each value to the top of the word: at 16 bits a sample of 1
    // becomes 65536, at 24 bits 256. The shift is done unsigned because the sample may be
    // negative.
    for (size_t n = 0; n < frames; ++n)
        for (int c = 0; c < channels_; ++c)
            buffer_[n * size_t(channels_) + size_t(c)] = int32_t(uint32_t(quantizeSample(planar[c][n], bits_)) << (32 - bits_));
    if (sf_writef_int(encoder_, buffer_.data(), sf_count_t(frames)) != sf_count_t(frames)) {
        error = sink_.error.empty() ? std::string("cannot encode: ") + sf_strerror(encoder_) : sink_.error;
        return false;
    }
    return true;
}

bool FlacFile::commit(std::string& error) {
    if (!encoder_) {
        error = "file is not open";
        return false;
    }
    // Closing writes the final header through sinkWrite, so sink_.error is examined after it. The
    // handle is gone whatever the result, hence the null pointer and the error text looked up by
    // number.
    const int closed = sf_close(encoder_);
    encoder_ = nullptr;
    if (closed != 0 || !sink_.error.empty()) {
        error = sink_.error.empty() ? std::string("cannot finish the FLAC stream: ") + sf_error_number(closed) : sink_.error;
        sink_.file.discard();
        return false;
    }
    return sink_.file.commit(error);
}

std::unique_ptr<AudioWriter> createFlacWriter(const std::string& path, int channels, int sampleRate, int bits,
                                              std::string& error) {
    auto flac = std::make_unique<FlacFile>();
    if (!flac->create(path, channels, sampleRate, bits, error)) return nullptr;
    return flac;
}

}  // namespace host
