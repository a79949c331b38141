// The folder of the library (or program) that holds a given address: where the
// plug-in finds the files installed beside it when the host does not say.
#pragma once

#include <string>

namespace os {

// The folder as UTF-8, without a trailing separator, or "" when the loader cannot say.
std::string moduleFolder(const void* addressInModule);

}  // namespace os
