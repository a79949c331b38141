/*
 * Joins a file name to the render directory, creating that directory first so a test can write
 * straight away.
 */
#include "EditorTestKit.h"

#include <filesystem>

namespace editortest {

std::string renderPath(const std::string& name) {
    const std::filesystem::path folder = std::filesystem::path(BRUNAVEL_BINARY_DIR) / "editor-renders";
    std::filesystem::create_directories(folder);
    return (folder / name).string();
}

}  // namespace editortest
