/*
 * Turns the thread's current errno into text, so call it before anything else can change errno.
 */
#include "platform/os/SystemError.h"

#include <cerrno>
#include <cstring>

namespace os {

std::string lastErrorText() { return std::strerror(errno); }

}  // namespace os
