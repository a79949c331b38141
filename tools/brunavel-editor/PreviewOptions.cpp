/*
 * Turns the command line into a PreviewOptions in one pass from left to right, stopping at the
 * first argument it cannot accept. Numeric values go through number, which checks form and range;
 * file names are taken as they stand. An option given twice keeps its last value.
 */
#include "PreviewOptions.h"

#include <cstdlib>
#include <cstring>

const char* const kPreviewUsage =
    "usage: brunavel-editor [options]\n"
    "Opens the plug-in's editor in a window of its own while a transport runs, so the\n"
    "instruments compose and the editor follows them (no sound is played).\n"
    "  -t, --tempo BPM         transport tempo (default 120)\n"
    "      --stop              keep the transport stopped\n"
    "      --seconds S         close after S seconds (default: when the window is closed)\n"
    "      --plugin FILE       the plug-in to load (default: brunavel.so next to this program)\n"
    "  -p, --preset FILE       load a .fxp program or .fxb bank first\n"
    "      --screenshot FILE   render the editor into a PNG file without a display, and exit\n"
    "  -h, --help              this text\n";

namespace {

// The whole text must be a number: "140" passes, "12x" stops at the x, and "fast" or an empty text
// gives strtod nothing to read. The negated range test also rejects NaN, for which both
// comparisons are false. On failure *out keeps its old value.
bool number(const char* text, double low, double high, double* out) {
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || !(value >= low && value <= high)) return false;
    *out = value;
    return true;
}

}  // namespace

std::optional<PreviewOptions> parsePreviewOptions(int argc, char** argv, std::string* error, bool* help) {
    PreviewOptions options;
    *help = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that needs a value but stands last matches none of the branches below and ends
        // up as "unknown or incomplete".
        const bool hasValue = i + 1 < argc;
        if (arg == "-h" || arg == "--help") {
            *help = true;
            // Help ends the parsing at once, so arguments after it are not checked, while an error
            // before it is still reported.
            return options;
        }
        if (arg == "--stop") {
            options.playing = false;
        } else if ((arg == "-t" || arg == "--tempo") && hasValue) {
            if (!number(argv[++i], 10.0, 999.0, &options.tempo)) {
                *error = "the tempo must be a number from 10 to 999";
                return std::nullopt;
            }
        } else if (arg == "--seconds" && hasValue) {
            // An explicit 0 is in range and equals the default, which means no time limit.
            if (!number(argv[++i], 0.0, 1e6, &options.seconds)) {
                *error = "--seconds needs a number of seconds";
                return std::nullopt;
            }
        } else if ((arg == "-p" || arg == "--preset") && hasValue) {
            // The next argument is consumed even if it looks like an option: "--preset --stop"
            // names a file called --stop.
            options.preset = argv[++i];
        } else if (arg == "--plugin" && hasValue) {
            options.plugin = argv[++i];
        } else if (arg == "--screenshot" && hasValue) {
            options.screenshot = argv[++i];
        } else {
            *error = "unknown or incomplete option " + arg;
            return std::nullopt;
        }
    }
    return options;
}
