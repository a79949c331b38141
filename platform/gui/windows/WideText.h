// Our strings are UTF-8; the Windows calls take UTF-16.
#pragma once

#include <string>
#include <string_view>

namespace gui {

std::wstring toWide(std::string_view text);
std::string toUtf8(std::wstring_view text);

}  // namespace gui
