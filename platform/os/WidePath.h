// Paths between our UTF-8 strings and the UTF-16 the Windows file calls take.
//
// Every path in the program is a UTF-8 string, and so is every sample path the
// plug-in stores in its chunks. A stored path whose bytes are not valid UTF-8 was
// written by an older Windows build in the system's ANSI code page: those bytes
// are read in that code page instead, so such a project still finds its files on
// the machine it was saved on. Stored bytes are never rewritten.
#pragma once

#if defined(_WIN32)

#include <string>
#include <string_view>

namespace os {

// UTF-8 decoded strictly, else the ANSI code page; "" for "" (and for bytes neither takes).
std::wstring widePath(std::string_view path);
// UTF-16 from the system as UTF-8; unpaired surrogates become U+FFFD.
std::string utf8(std::wstring_view text);

}  // namespace os

#endif
