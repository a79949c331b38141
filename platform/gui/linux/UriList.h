// Reading a dropped text/uri-list: the first file:// URI, percent-decoded into a
// local path. URIs of other schemes are skipped; a file URI naming another machine,
// or with a broken escape or an escaped NUL, is refused.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace gui {

// hostName is this machine's name, accepted like "localhost" as the URI's host.
std::optional<std::string> firstFilePath(std::string_view uriList, std::string_view hostName);

// Whether path names a regular file this process may read.
bool isReadableFile(const std::string& path);

}  // namespace gui
