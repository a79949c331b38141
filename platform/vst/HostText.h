// Copying texts into buffers the host owns, whose size the interface never gives:
// each text is cut to a fixed bound and always terminated.
#pragma once

#include <cstring>
#include <type_traits>

#include "platform/vst/VstAbi.h"

namespace hostText {

// The largest bound any text is given; writers get a buffer this size.
constexpr int kScratchSize = 64;

// Copies at most size - 1 characters and a NUL into dest.
inline void copy(void* dest, const char* text, int size) {
    const size_t length = strnlen(text, static_cast<size_t>(size - 1));
    std::memcpy(dest, text, length);
    static_cast<char*>(dest)[length] = '\0';
}

// Lets write fill a scratch buffer, then copies it into the host's buffer. Answers
// the writer's own answer when it gives one, else 1.
template <class Writer>
vst::VstIntPtr fill(void* dest, int size, Writer write) {
    if (!dest) return 0;
    char scratch[kScratchSize] = {};
    vst::VstIntPtr answer = 1;
    if constexpr (std::is_void_v<decltype(write(scratch))>)
        write(scratch);
    else
        answer = write(scratch) ? 1 : 0;
    scratch[kScratchSize - 1] = '\0';
    copy(dest, scratch, size);
    return answer;
}

// Answers a request that cannot be served with an empty text.
inline vst::VstIntPtr clear(void* dest) {
    if (dest) static_cast<char*>(dest)[0] = '\0';
    return 0;
}

}  // namespace hostText
