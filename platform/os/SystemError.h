// The system's own words for the last failed call on this thread, for messages
// that tell a user why a file could not be used.
#pragma once

#include <string>

namespace os {

// errno's text on Linux, GetLastError's on Windows; without a trailing newline or period.
std::string lastErrorText();

}  // namespace os
