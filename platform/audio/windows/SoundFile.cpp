#include "platform/audio/SoundFile.h"

#include "platform/audio/PcmDecoder.h"
#include "platform/audio/windows/MediaDecoder.h"

namespace audio {

// No libsndfile is built for Windows here. WAV and AIFF go through our own
// decoder, which gives the frames libsndfile gives on Linux; FLAC, Ogg and MP3
// through the system's Media Foundation, where it has a decoder for them.
struct SoundFile::Decoder {
    PcmDecoder pcm;
    MediaDecoder media;
    bool ours = false;
};

SoundFile::~SoundFile() { close(); }

bool SoundFile::open(ReadSource& source) {
    close();
    decoder = new Decoder;
    decoder->ours = decoder->pcm.open(source);
    if (decoder->ours) {
        channelCount = decoder->pcm.channels();
        rate = decoder->pcm.sampleRate();
        frameCount = decoder->pcm.frames();
    } else if (decoder->media.open(source)) {
        channelCount = decoder->media.channels();
        rate = decoder->media.sampleRate();
        frameCount = decoder->media.frames();
    } else {
        close();
        return false;
    }
    return true;
}

void SoundFile::close() {
    delete decoder;
    decoder = nullptr;
    channelCount = rate = 0;
    frameCount = 0;
}

int64_t SoundFile::readFrames(float* interleaved, int64_t count) {
    if (!decoder) return 0;
    return decoder->ours ? decoder->pcm.readFrames(interleaved, count) : decoder->media.readFrames(interleaved, count);
}

}  // namespace audio
