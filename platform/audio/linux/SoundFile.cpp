/*
 * Lets libsndfile decode from a ReadSource through a table of callbacks, each of which gets the
 * source back as its user pointer. Opening creates a handle that the Decoder owns; reading asks it
 * for floats, and closing gives it up and resets the stream's figures.
 */
#include "platform/audio/SoundFile.h"

#include <cstdio>
#include <sndfile.h>

namespace audio {

namespace {

ReadSource& sourceOf(void* user) { return *static_cast<ReadSource*>(user); }

sf_count_t sourceLength(void* user) { return static_cast<sf_count_t>(sourceOf(user).length()); }

sf_count_t sourceSeek(sf_count_t offset, int whence, void* user) { return sourceOf(user).seek(offset, whence); }

sf_count_t sourceRead(void* out, sf_count_t count, void* user) {
    // A negative count must not reach the cast, where it would turn into a huge size.
    return count <= 0 ? 0 : static_cast<sf_count_t>(sourceOf(user).read(out, static_cast<size_t>(count)));
}

// The table has a slot for writing; files are opened only for reading, so this accepts no bytes.
sf_count_t refuseWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t sourceTell(void* user) { return static_cast<sf_count_t>(sourceOf(user).tell()); }

SF_VIRTUAL_IO readCallbacks = {sourceLength, sourceSeek, sourceRead, refuseWrite, sourceTell};

}  // namespace

struct SoundFile::Decoder {
    explicit Decoder(SNDFILE* file) : file(file) {}
    // Deleting the Decoder is what closes the libsndfile handle.
    ~Decoder() { sf_close(file); }
    SNDFILE* const file;
};

SoundFile::~SoundFile() { close(); }

bool SoundFile::open(ReadSource& source) {
    close();
    if (source.seek(0, SEEK_SET) != 0) return false;
    // libsndfile expects a zeroed format field when it opens a file for reading.
    SF_INFO info{};
    SNDFILE* file = sf_open_virtual(&readCallbacks, SFM_READ, &info, &source);
    if (!file) return false;
    decoder = new Decoder(file);
    if (info.channels < 1 || info.samplerate < 1) {
        // The handle already exists here, so close has to free it before the failure is reported.
        close();
        return false;
    }
    channelCount = info.channels;
    rate = info.samplerate;
    frameCount = info.frames;
    return true;
}

void SoundFile::close() {
    delete decoder;
    decoder = nullptr;
    channelCount = rate = 0;
    frameCount = 0;
}

int64_t SoundFile::readFrames(float* interleaved, int64_t count) {
    if (!decoder || count <= 0) return 0;
    const sf_count_t got = sf_readf_float(decoder->file, interleaved, count);
    // A decoding error (a damaged FLAC frame, say) may leave anything in this
    // piece: it ends the data here, so only frames read before it are used.
    if (got <= 0 || sf_error(decoder->file) != SF_ERR_NO_ERROR) return 0;
    return got;
}

}  // namespace audio
