// Decodes an audio file with the system's decoder. On Linux that is libsndfile:
// WAV in every sample width, float and extensible form, AIFF and AIFC, FLAC, Ogg
// Vorbis and Opus, MP3 and whatever else the library reads. On Windows, WAV and
// AIFF go through our own PcmDecoder, which gives the frames libsndfile gives for
// them, and FLAC, Ogg and MP3 through Media Foundation where the system has a
// decoder for them. Every decoder reads only through a ReadSource, never touching
// the file system itself, so the source's rules (plain files only, a read
// budget) hold for every format. The format is found from the contents, never
// from the file name. On Windows, open, read and close a file on one thread.
#pragma once

#include <cstdint>

#include "platform/audio/ReadSource.h"

namespace audio {

class SoundFile {
public:
    SoundFile() = default;
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;
    ~SoundFile();

    // Decodes from the source's current contents; the source must stay open
    // until the file is closed.
    bool open(ReadSource& source);
    void close();
    bool isOpen() const { return decoder != nullptr; }

    int channels() const { return channelCount; }
    int sampleRate() const { return rate; }
    // As the header tells; an estimate for some compressed formats.
    int64_t frames() const { return frameCount; }

    // Reads up to `count` interleaved frames, integers scaled so that full scale
    // is 1.0 (8-bit: (v - 128) / 128, 16-bit: v / 32768); float data comes as
    // stored. Answers the frames read; fewer than asked at the end of the data,
    // and none from the piece in which a decoding error showed.
    int64_t readFrames(float* interleaved, int64_t count);

private:
    struct Decoder;  // each system's side defines its own
    Decoder* decoder = nullptr;
    int channelCount = 0;
    int rate = 0;
    int64_t frameCount = 0;
};

}  // namespace audio
