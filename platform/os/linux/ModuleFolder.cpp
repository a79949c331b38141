/*
 * Asks the dynamic loader which library holds the address and cuts its path at the last slash; a
 * bare file name gives "".
 */
#include "platform/os/ModuleFolder.h"

#include <dlfcn.h>

namespace os {

std::string moduleFolder(const void* addressInModule) {
    Dl_info info{};
    if (dladdr(addressInModule, &info) == 0 || !info.dli_fname) return {};
    const std::string file(info.dli_fname);
    const size_t separator = file.find_last_of('/');
    return separator == std::string::npos ? std::string() : file.substr(0, separator);
}

}  // namespace os
