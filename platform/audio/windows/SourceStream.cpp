/*
 * Serves COM stream calls from a ReadSource until detach cuts the link between them. Read, Seek,
 * Stat and detach take the same lock, so the source pointer cannot be cleared in the middle of a
 * call. The reference count alone decides how long the object lives, so it can outlast the source.
 */
#include "platform/audio/windows/SourceStream.h"

#include <cstdio>

namespace audio {

// Taking the lock waits for a call still using the source; none can reach it once this returns.
void SourceStream::detach() {
    const std::lock_guard<std::mutex> held(lock);
    source = nullptr;
}

HRESULT SourceStream::QueryInterface(REFIID id, void** out) {
    if (!out) return E_POINTER;
    if (id == IID_IUnknown || id == IID_ISequentialStream || id == IID_IStream) {
        *out = static_cast<IStream*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG SourceStream::AddRef() { return ++references; }

ULONG SourceStream::Release() {
    // Kept in a local because no member may be touched after the delete.
    const ULONG left = --references;
    if (left == 0) delete this;
    return left;
}

HRESULT SourceStream::Read(void* out, ULONG count, ULONG* got) {
    const std::lock_guard<std::mutex> held(lock);
    // With 1000 bytes left, a request for 4096 reports 1000 and S_FALSE; a detached stream reports
    // 0 the same way.
    const ULONG done = source ? static_cast<ULONG>(source->read(out, count)) : 0;
    if (got) *got = done;
    return done == count ? S_OK : S_FALSE;
}

HRESULT SourceStream::Seek(LARGE_INTEGER offset, DWORD origin, ULARGE_INTEGER* position) {
    const std::lock_guard<std::mutex> held(lock);
    const int whence = origin == STREAM_SEEK_CUR ? SEEK_CUR : origin == STREAM_SEEK_END ? SEEK_END : SEEK_SET;
    // The three valid origins are 0, 1 and 2, so this one comparison refuses the unknown ones that
    // were mapped to SEEK_SET above.
    if (origin > STREAM_SEEK_END || !source) return STG_E_INVALIDFUNCTION;
    const int64_t at = source->seek(offset.QuadPart, whence);
    if (at < 0) return STG_E_INVALIDFUNCTION;
    if (position) position->QuadPart = static_cast<ULONGLONG>(at);
    return S_OK;
}

HRESULT SourceStream::Stat(STATSTG* status, DWORD) {
    const std::lock_guard<std::mutex> held(lock);
    if (!status) return STG_E_INVALIDPOINTER;
    *status = {};
    status->type = STGTY_STREAM;
    status->cbSize.QuadPart = source ? source->length() : 0;
    status->grfMode = STGM_READ;
    return S_OK;
}

HRESULT SourceStream::Write(const void*, ULONG, ULONG*) { return STG_E_ACCESSDENIED; }
HRESULT SourceStream::SetSize(ULARGE_INTEGER) { return STG_E_ACCESSDENIED; }
HRESULT SourceStream::CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) { return E_NOTIMPL; }
HRESULT SourceStream::Commit(DWORD) { return STG_E_ACCESSDENIED; }
HRESULT SourceStream::Revert() { return STG_E_ACCESSDENIED; }
HRESULT SourceStream::LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) { return STG_E_INVALIDFUNCTION; }
HRESULT SourceStream::UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) { return STG_E_INVALIDFUNCTION; }
HRESULT SourceStream::Clone(IStream**) { return E_NOTIMPL; }

}  // namespace audio
