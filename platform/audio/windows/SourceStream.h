// A ReadSource seen as a COM stream, so that Media Foundation reads a file only
// through it (plain files only, the read budget) and never opens it itself.
// Read-only: every call that would change the stream is refused.
#pragma once

#include <windows.h>

#include <objidl.h>

#include <atomic>
#include <mutex>

#include "platform/audio/ReadSource.h"

namespace audio {

class SourceStream final : public IStream {
public:
    // Holds one reference, which the creator releases.
    explicit SourceStream(ReadSource& source) : source(&source) {}

    // Media Foundation may hold the stream a while after the decoder lets it go:
    // from here on it reads nothing, and the source may close.
    void detach();

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE Read(void* out, ULONG count, ULONG* got) override;
    HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override;
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER offset, DWORD origin, ULARGE_INTEGER* position) override;
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override;
    HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override;
    HRESULT STDMETHODCALLTYPE Commit(DWORD) override;
    HRESULT STDMETHODCALLTYPE Revert() override;
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override;
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override;
    HRESULT STDMETHODCALLTYPE Stat(STATSTG* status, DWORD flags) override;
    HRESULT STDMETHODCALLTYPE Clone(IStream**) override;

private:
    ~SourceStream() = default;

    std::atomic<ULONG> references{1};
    std::mutex lock;  // Media Foundation reads on its own threads
    ReadSource* source;
};

}  // namespace audio
