#include "platform/audio/SoundFile.h"

#include "platform/audio/PcmDecoder.h"

namespace audio {

// No libsndfile is built for Windows here: WAV and AIFF go through our own
// decoder, and compressed formats are not read on this side.
struct SoundFile::Decoder {
    PcmDecoder pcm;
};

SoundFile::~SoundFile() { close(); }

bool SoundFile::open(ReadSource& source) {
    close();
    decoder = new Decoder;
    if (!decoder->pcm.open(source)) {
        close();
        return false;
    }
    channelCount = decoder->pcm.channels();
    rate = decoder->pcm.sampleRate();
    frameCount = decoder->pcm.frames();
    return true;
}

void SoundFile::close() {
    delete decoder;
    decoder = nullptr;
    channelCount = rate = 0;
    frameCount = 0;
}

int64_t SoundFile::readFrames(float* interleaved, int64_t count) {
    return decoder ? decoder->pcm.readFrames(interleaved, count) : 0;
}

}  // namespace audio
