/*
 * Loads the two Media Foundation libraries and looks up the functions by name, once, on the first
 * request. Later calls get the same table or the same null.
 */
#include "platform/audio/windows/MediaFoundation.h"

namespace audio::mf {

namespace {

template <typename Function>
bool find(HMODULE library, const char* name, Function& function) {
    // A library that failed to load counts as a function not found.
    const FARPROC found = library ? GetProcAddress(library, name) : nullptr;
    // Through void* to say that the type is the one the system documents.
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(found));
    return found != nullptr;
}

bool load(Functions& f) {
    const HMODULE platform = LoadLibraryW(L"mfplat.dll");
    const HMODULE reader = LoadLibraryW(L"mfreadwrite.dll");
    // One missing function makes the whole set unavailable, so callers need to test only the
    // table.
    return find(platform, "MFStartup", f.startup) && find(platform, "MFShutdown", f.shutdown) &&
           find(platform, "MFCreateMFByteStreamOnStream", f.byteStreamOnStream) &&
           find(platform, "MFCreateMediaType", f.createMediaType) &&
           find(reader, "MFCreateSourceReaderFromByteStream", f.readerFromByteStream);
}

}  // namespace

const Functions* functions() {
    static Functions loaded{};
    // The language runs this initializer once, even when several threads arrive together; a
    // failure is remembered too and not tried again.
    static const bool available = load(loaded);
    return available ? &loaded : nullptr;
}

}  // namespace audio::mf
