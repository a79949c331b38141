/*
 * Walks the list line by line until a file URI turns up, checks its host, then decodes its path; a
 * separate check asks the file system about the result. The first file URI decides: if it is
 * refused, later lines are not tried.
 */
#include "platform/gui/linux/UriList.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>

namespace gui {
namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Only text is lowered, so prefix must be given in lower case.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

// %XX escapes become bytes (UTF-8 stays as it is); '+' stays '+'.
std::optional<std::string> percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size()) return std::nullopt;
        const int high = hexDigit(text[i + 1]);
        const int low = hexDigit(text[i + 2]);
        // "%20" gives 2 * 16 + 0 = 32, a space. "%00" is refused because a NUL would cut the path
        // short at c_str().
        if (high < 0 || low < 0 || (high == 0 && low == 0)) return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

std::optional<std::string> fileUriPath(std::string_view uri, std::string_view hostName) {
    std::string_view rest = uri.substr(7);  // after "file://"
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view host = rest.substr(0, slash);
    if (!host.empty() && host != "localhost" && host != hostName) return std::nullopt;
    return percentDecode(rest.substr(slash));
}

}  // namespace

std::optional<std::string> firstFilePath(std::string_view uriList, std::string_view hostName) {
    while (!uriList.empty()) {
        const std::size_t end = uriList.find('\n');
        std::string_view line = uriList.substr(0, end);
        uriList = end == std::string_view::npos ? std::string_view{} : uriList.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        if (startsWithNoCase(line, "file://")) return fileUriPath(line, hostName);
    }
    return std::nullopt;
}

bool isReadableFile(const std::string& path) {
    struct stat info;
    // The order matters: info is filled only when stat succeeds. stat follows symbolic links, so a
    // link to a regular file passes.
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), R_OK) == 0;
}

}  // namespace gui
