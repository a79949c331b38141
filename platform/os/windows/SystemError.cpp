/*
 * Formats the thread's last error code as UTF-8 text, or as a numbered fallback when the system
 * has no message for it.
 */
#include "platform/os/SystemError.h"

#include <windows.h>

#include "platform/os/WidePath.h"

namespace os {

std::string lastErrorText() {
    // Read first, since the calls below can overwrite the thread's last error.
    const DWORD code = GetLastError();
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
        0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message = length > 0 ? utf8(std::wstring_view(text, length)) : std::string();
    // FormatMessageW allocated this buffer itself; the text is already copied into message.
    if (text) LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' ' ||
                                message.back() == '.'))
        message.pop_back();
    return message.empty() ? "system error " + std::to_string(code) : message;
}

}  // namespace os
