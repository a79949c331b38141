/*
 * Finds the module that contains an address, asks for its file name in UTF-16 and returns the
 * folder part as UTF-8.
 */
#include "platform/os/ModuleFolder.h"

#include <windows.h>

#include "platform/os/WidePath.h"

namespace os {

std::string moduleFolder(const void* addressInModule) {
    HMODULE module = nullptr;
    // The unchanged-refcount flag means there is no module reference to release afterwards.
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCWSTR>(addressInModule), &module))
        return {};
    // Long paths (\\?\ prefixed, up to 32767 characters) fit too.
    std::wstring file(32768, L'\0');
    const DWORD length = GetModuleFileNameW(module, file.data(), DWORD(file.size()));
    // A length equal to the buffer size means the name was cut off, so no partial path is
    // returned.
    if (length == 0 || length >= file.size()) return {};
    file.resize(length);
    const size_t separator = file.find_last_of(L"\\/");
    return separator == std::wstring::npos ? std::string() : utf8(file.substr(0, separator));
}

}  // namespace os
