// Decodes an audio file through libsndfile: WAV in every sample width, float
// and extensible form, AIFF and AIFC, FLAC, Ogg Vorbis and Opus, and whatever
// else the library reads. The library never touches the file system itself:
// it reads only through a ReadSource, so the source's rules (plain files
// only, a read budget) hold for every format. The format is found from the
// contents, never from the file name.
#pragma once

#include <cstdint>

#include "platform/audio/ReadSource.h"

struct sf_private_tag;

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
    bool isOpen() const { return file != nullptr; }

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
    sf_private_tag* file = nullptr;
    int channelCount = 0;
    int rate = 0;
    int64_t frameCount = 0;
};

}  // namespace audio
