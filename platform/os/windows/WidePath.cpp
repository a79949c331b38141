/*
 * Converts in both directions with paired calls: the first measures the result, the second fills a
 * string of exactly that length.
 */
#include "platform/os/WidePath.h"

#include <windows.h>

namespace os {

namespace {

std::wstring decode(UINT codePage, DWORD flags, std::string_view bytes) {
    const int length = MultiByteToWideChar(codePage, flags, bytes.data(), int(bytes.size()), nullptr, 0);
    if (length <= 0) return {};
    std::wstring wide(size_t(length), L'\0');
    MultiByteToWideChar(codePage, flags, bytes.data(), int(bytes.size()), wide.data(), length);
    return wide;
}

}  // namespace

std::wstring widePath(std::string_view path) {
    if (path.empty() || path.size() > 0x7FFFFFFF) return {};
    // The strict flag makes one malformed byte fail the whole conversion, and that empty result is
    // what starts the ANSI attempt.
    std::wstring wide = decode(CP_UTF8, MB_ERR_INVALID_CHARS, path);
    return wide.empty() ? decode(CP_ACP, 0, path) : wide;
}

std::string utf8(std::wstring_view text) {
    // The system call takes its length as an int, so oversized input is refused before the cast.
    if (text.empty() || text.size() > 0x3FFFFFFF) return {};
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    if (length <= 0) return {};
    std::string bytes(size_t(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), bytes.data(), length, nullptr, nullptr);
    return bytes;
}

}  // namespace os
