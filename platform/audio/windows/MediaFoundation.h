// The few Media Foundation calls our decoder makes, looked up when first needed
// rather than linked: a Windows without Media Foundation (the N editions until
// their Media Feature Pack is installed) still loads the plug-in and only lacks
// the formats it decodes.
#pragma once

#include <windows.h>

#include <mfidl.h>
#include <mfreadwrite.h>

namespace audio::mf {

struct Functions {
    HRESULT(WINAPI* startup)(ULONG version, DWORD flags);
    HRESULT(WINAPI* shutdown)();
    HRESULT(WINAPI* byteStreamOnStream)(IStream* stream, IMFByteStream** out);
    HRESULT(WINAPI* createMediaType)(IMFMediaType** out);
    HRESULT(WINAPI* readerFromByteStream)(IMFByteStream* stream, IMFAttributes* attributes, IMFSourceReader** out);
};

// Null when the system has no Media Foundation. The libraries stay loaded.
const Functions* functions();

}  // namespace audio::mf
