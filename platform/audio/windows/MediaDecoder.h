// FLAC, Ogg and MP3 on Windows, decoded by the system's Media Foundation as far
// as it has a decoder for them (Windows 10 decodes FLAC and MP3; Ogg Vorbis
// needs an extension from the store). Only files that look like one of these
// three by their first bytes are handed to it, and it reads them only through a
// ReadSource. Values come as 32-bit floats, converted by the system.
//
// COM is set up for the thread that opens the decoder: open, read and close it
// on one thread.
#pragma once

#include <windows.h>

#include <mfidl.h>
#include <mfreadwrite.h>

#include <cstdint>
#include <vector>

#include "platform/audio/ReadSource.h"
#include "platform/audio/windows/SourceStream.h"

namespace audio {

class MediaDecoder {
public:
    MediaDecoder() = default;
    MediaDecoder(const MediaDecoder&) = delete;
    MediaDecoder& operator=(const MediaDecoder&) = delete;
    ~MediaDecoder() { close(); }

    // The source must stay open until the decoder is closed.
    bool open(ReadSource& source);
    void close();

    int channels() const { return channelCount; }
    int sampleRate() const { return rate; }
    // From the stream's duration: an estimate.
    int64_t frames() const { return frameCount; }
    // Answers the frames read: fewer than asked at the end, or where the decoder gave up.
    int64_t readFrames(float* interleaved, int64_t count);

private:
    bool start(ReadSource& source, const wchar_t* contentType);
    bool readFormat();
    // Decodes the next piece into `pending`; false at the end or on an error.
    bool decodeMore();

    bool comStarted = false;
    bool mediaStarted = false;
    SourceStream* stream = nullptr;
    IMFSourceReader* reader = nullptr;
    int channelCount = 0;
    int rate = 0;
    int64_t frameCount = 0;
    std::vector<float> pending;
    size_t pendingAt = 0;
};

}  // namespace audio
