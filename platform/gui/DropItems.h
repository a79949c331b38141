// What was dropped on a view: a list of items of one type.
#pragma once

#include <string>
#include <vector>

namespace gui {

struct DropItems {
    enum Type { kFilePaths = 0 };
    Type type = kFilePaths;
    std::vector<std::string> items;
};

}  // namespace gui
