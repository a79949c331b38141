// The command line of the dialog program for a request: zenity's arguments, or
// kdialog's when the program is kdialog. Run without a shell.
#pragma once

#include <string>
#include <vector>

#include "platform/gui/CFileSelector.h"

namespace gui {

std::vector<std::string> dialogCommand(const std::string& program, const FileSelectRequest& request);

}  // namespace gui
