/*
 * Recognises the format by its first bytes, then has a Media Foundation source reader decode the
 * first audio stream to 32-bit floats. Opening runs in a fixed order: start brings up COM, Media
 * Foundation and the reader, then readFormat asks what the reader settled on. Decoded pieces
 * seldom match the size a caller asks for, so decodeMore puts each one in a buffer and readFrames
 * hands it out, keeping the rest for the next call. close undoes whatever part of this was
 * reached.
 */
#include "platform/audio/windows/MediaDecoder.h"

#include <mfapi.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/audio/windows/MediaFoundation.h"

namespace audio {

namespace {

constexpr DWORD kAudio = static_cast<DWORD>(MF_SOURCE_READER_FIRST_AUDIO_STREAM);
constexpr uint64_t kTicksPerSecond = 10000000;  // durations come in 100 ns
// A stream may deliver pieces without samples (gaps, ticks), but not forever.
constexpr int kMaxEmptyPieces = 1000;

// The formats handed to Media Foundation, by their first bytes; their type tells
// it which decoder to use, whatever the file is called.
const wchar_t* contentTypeOf(ReadSource& source) {
    uint8_t head[4] = {};
    if (source.seek(0, SEEK_SET) != 0 || source.read(head, sizeof head) != sizeof head) return nullptr;
    if (std::memcmp(head, "fLaC", 4) == 0) return L"audio/flac";
    if (std::memcmp(head, "OggS", 4) == 0) return L"audio/ogg";
    // An MP3 file starts with an ID3 tag or directly with a frame, whose first 11 bits are set: FF
    // FB passes, since FB & E0 is E0.
    if (std::memcmp(head, "ID3", 3) == 0 || (head[0] == 0xFF && (head[1] & 0xE0) == 0xE0)) return L"audio/mpeg";
    return nullptr;
}

// Clears the pointer as well, so that a second release, or one of an object never made, does
// nothing.
template <typename T>
void release(T*& object) {
    if (object) object->Release();
    object = nullptr;
}

}  // namespace

// start and readFormat may fail halfway and leave what they made in the members; the close on
// failure cleans up for both.
bool MediaDecoder::open(ReadSource& source) {
    close();
    const wchar_t* type = contentTypeOf(source);
    if (!type || !start(source, type) || !readFormat()) {
        close();
        return false;
    }
    return true;
}

bool MediaDecoder::start(ReadSource& source, const wchar_t* contentType) {
    const mf::Functions* f = mf::functions();
    if (!f) return false;
    // A host thread may already be in a single-threaded apartment: that serves as well.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    // Each successful call, even one that finds COM already set up, needs its own CoUninitialize.
    // With RPC_E_CHANGED_MODE nothing was added, so the flag stays false and close leaves the
    // thread's COM alone.
    comStarted = SUCCEEDED(com);
    if (FAILED(com) && com != RPC_E_CHANGED_MODE) return false;
    if (FAILED(f->startup(MF_VERSION, MFSTARTUP_LITE))) return false;
    mediaStarted = true;

    // contentTypeOf has moved the position past the first bytes.
    if (source.seek(0, SEEK_SET) != 0) return false;
    stream = new SourceStream(source);
    IMFByteStream* bytes = nullptr;
    if (FAILED(f->byteStreamOnStream(stream, &bytes))) return false;
    IMFAttributes* attributes = nullptr;
    // The content type is only a hint: without the attributes the reader is still tried.
    if (SUCCEEDED(bytes->QueryInterface(IID_PPV_ARGS(&attributes)))) {
        attributes->SetString(MF_BYTESTREAM_CONTENT_TYPE, contentType);
        release(attributes);
    }
    const HRESULT made = f->readerFromByteStream(bytes, nullptr, &reader);
    release(bytes);
    if (FAILED(made)) return false;

    IMFMediaType* wanted = nullptr;
    if (FAILED(f->createMediaType(&wanted))) return false;
    wanted->SetGUID(MF_MT_MAJOR_TYPE, MFMediaType_Audio);
    wanted->SetGUID(MF_MT_SUBTYPE, MFAudioFormat_Float);
    // All streams are switched off first, so that the reader delivers nothing but the first audio
    // stream. Asking for floats makes it put the decoder, and any conversion needed, in between.
    const bool selected = SUCCEEDED(reader->SetStreamSelection(MF_SOURCE_READER_ALL_STREAMS, FALSE)) &&
                          SUCCEEDED(reader->SetStreamSelection(kAudio, TRUE)) &&
                          SUCCEEDED(reader->SetCurrentMediaType(kAudio, nullptr, wanted));
    release(wanted);
    return selected;
}

bool MediaDecoder::readFormat() {
    IMFMediaType* type = nullptr;
    if (FAILED(reader->GetCurrentMediaType(kAudio, &type))) return false;
    GUID subtype{};
    UINT32 channels = 0, samplesPerSecond = 0, bits = 0;
    const bool read = SUCCEEDED(type->GetGUID(MF_MT_SUBTYPE, &subtype)) &&
                      SUCCEEDED(type->GetUINT32(MF_MT_AUDIO_NUM_CHANNELS, &channels)) &&
                      SUCCEEDED(type->GetUINT32(MF_MT_AUDIO_SAMPLES_PER_SECOND, &samplesPerSecond)) &&
                      SUCCEEDED(type->GetUINT32(MF_MT_AUDIO_BITS_PER_SAMPLE, &bits));
    release(type);
    // The upper limits keep the casts to int in range and the products in the duration sum within
    // 64 bits.
    if (!read || subtype != MFAudioFormat_Float || bits != 32 || channels < 1 || channels > 0xFFFF ||
        samplesPerSecond < 1 || samplesPerSecond > 0x7FFFFFFF)
        return false;
    channelCount = static_cast<int>(channels);
    rate = static_cast<int>(samplesPerSecond);

    PROPVARIANT duration;
    PropVariantInit(&duration);
    if (SUCCEEDED(reader->GetPresentationAttribute(MF_SOURCE_READER_MEDIASOURCE, MF_PD_DURATION, &duration)) &&
        duration.vt == VT_UI8) {
        // Durations are whole ticks, cut short of the last frame's end: round to the nearest frame.
        const uint64_t ticks = duration.uhVal.QuadPart;
        // Whole seconds and the remainder are scaled apart to keep the products small. Three
        // frames at 44100 Hz last 680.27 ticks, stored as 680: 680 * 44100 / 10000000 is 2.9988,
        // which the added half second of ticks rounds to 3 where plain division would give 2.
        frameCount = static_cast<int64_t>(ticks / kTicksPerSecond * samplesPerSecond +
                                          (ticks % kTicksPerSecond * samplesPerSecond + kTicksPerSecond / 2) /
                                              kTicksPerSecond);
    }
    PropVariantClear(&duration);
    // A stream without a usable duration leaves the count at the 0 that close set, and so does not
    // open.
    return frameCount > 0;
}

// Goes in the reverse order of start: the reader and stream are released while Media Foundation
// and COM are still up. The flags and null checks let it run after a start that stopped anywhere,
// or twice in a row.
void MediaDecoder::close() {
    release(reader);
    if (stream) stream->detach();
    release(stream);
    // functions() cannot be null here, as mediaStarted is set only after a call through it.
    if (mediaStarted) mf::functions()->shutdown();
    if (comStarted) CoUninitialize();
    mediaStarted = comStarted = false;
    channelCount = rate = 0;
    frameCount = 0;
    pending.clear();
    pendingAt = 0;
}

bool MediaDecoder::decodeMore() {
    pending.clear();
    pendingAt = 0;
    for (int empty = 0; reader && empty < kMaxEmptyPieces; ++empty) {
        DWORD flags = 0;
        IMFSample* sample = nullptr;
        const HRESULT read = reader->ReadSample(kAudio, 0, nullptr, &flags, nullptr, &sample);
        // A format change midway would make the frames mean something else: the data ends there.
        if (FAILED(read) || (flags & (MF_SOURCE_READERF_ERROR | MF_SOURCE_READERF_ENDOFSTREAM |
                                      MF_SOURCE_READERF_CURRENTMEDIATYPECHANGED))) {
            // A sample may arrive together with one of these flags; it is dropped, but its
            // reference must still be given back.
            release(sample);
            return false;
        }
        if (!sample) continue;
        IMFMediaBuffer* buffer = nullptr;
        BYTE* bytes = nullptr;
        DWORD length = 0;
        if (SUCCEEDED(sample->ConvertToContiguousBuffer(&buffer)) &&
            SUCCEEDED(buffer->Lock(&bytes, nullptr, &length))) {
            const size_t frameBytes = sizeof(float) * static_cast<size_t>(channelCount);
            // Keeps whole frames only: 4100 bytes of stereo are 512 frames of 8 bytes, so 1024
            // floats. readFrames relies on this to reach the end of the buffer exactly.
            pending.resize(length / frameBytes * static_cast<size_t>(channelCount));
            std::memcpy(pending.data(), bytes, pending.size() * sizeof(float));
            buffer->Unlock();
        }
        release(buffer);
        release(sample);
        // A piece that could not be locked or held no whole frame counts as empty, and the loop
        // asks for another.
        if (!pending.empty()) return true;
    }
    return false;
}

int64_t MediaDecoder::readFrames(float* interleaved, int64_t count) {
    int64_t done = 0;
    const auto channels = static_cast<size_t>(channelCount);
    while (done < count && channels > 0) {
        // Decodes only when the buffer is used up. A piece of 1152 frames read 1000 at a time
        // gives 1000, then its last 152 before the next piece is fetched.
        if (pendingAt == pending.size() && !decodeMore()) break;
        const size_t frames =
            std::min<size_t>((pending.size() - pendingAt) / channels, static_cast<size_t>(count - done));
        std::copy_n(pending.data() + pendingAt, frames * channels, interleaved + static_cast<size_t>(done) * channels);
        pendingAt += frames * channels;
        done += static_cast<int64_t>(frames);
    }
    return done;
}

}  // namespace audio
