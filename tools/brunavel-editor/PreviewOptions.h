// The command line of brunavel-editor.
#pragma once

#include <optional>
#include <string>

struct PreviewOptions {
    std::string plugin;      // empty: brunavel.so next to the program
    std::string preset;      // a .fxp program or .fxb bank to load first; empty: the plug-in's own
    double tempo = 120.0;
    bool playing = true;
    double seconds = 0.0;    // 0: until the window is closed
    std::string screenshot;  // render the editor into this PNG and exit
};

// Null with the reason in *error for a bad command line; help sets *help.
std::optional<PreviewOptions> parsePreviewOptions(int argc, char** argv, std::string* error, bool* help);
extern const char* const kPreviewUsage;
