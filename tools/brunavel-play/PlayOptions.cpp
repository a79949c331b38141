/*
 * Turns the argument list into PlayOptions, in one pass from left to right, and holds the help
 * text. Options that take a value fetch it through two small lambdas that move the loop index on,
 * and numbers also pass a range check. Rules between options are checked after the loop, since
 * options may come in any order. The settings file's reader sends its tempo and audio values
 * through the same parser, so a changed range or audio name applies there too.
 */
#include "tools/brunavel-play/PlayOptions.h"

#include <charconv>
#include <cstdlib>

namespace {

// Accepts the text only if all of it is one number within the limits; `out` is left alone
// otherwise.
bool number(const std::string& text, double low, double high, double& out) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // In "120bpm" the parse ends at the "b", so it is refused. An empty text needs its own test
    // because its end is already the terminator. The range is written as a negated "inside" so
    // that "nan", which fails every comparison, is refused too.
    if (text.empty() || *end != '\0' || !(value >= low && value <= high)) return false;
    out = value;
    return true;
}

}  // namespace

// The ranges and defaults in this text are typed by hand; keep them in step with the `ranged`
// calls below and the initial values in PlayOptions.
std::string playUsage() {
    return "usage: brunavel-play [options]\n"
           "Plays the instrument live: its four instruments compose while the transport runs.\n"
           "  --audio jack|alsa|pulse  audio system (default: the first that works)\n"
           "  --device N|NAME          output device; with JACK the client that plays the mix\n"
           "                           (default: the system's default, or JACK's playback ports)\n"
           "  --list-devices           list the output devices of the audio system and exit\n"
           "  --buffer FRAMES          buffer size asked of an ALSA or PulseAudio device (default 256;\n"
           "                           JACK plays at the server's buffer size)\n"
           "  --preset FILE            .fxp program or .fxb bank (default: the ensemble preset)\n"
           "  --seed N                 seed the composer, for a repeatable piece\n"
           "  --tempo BPM              tempo, 20 to 300 (default 120)\n"
           "  --meter N                beats to the bar, 1 to 16 (default 4)\n"
           "  --seconds S              play S seconds, then stop and exit\n"
           "  --record FILE            record the mix to a WAV file from the start\n"
           "  --stems DIR              with --record, also each instrument to DIR/instrument-N.wav\n"
           "  --midi-in N|NAME|list    play notes from a MIDI input port; list lists them\n"
           "  --no-window              run in the terminal with a status line\n"
           "  --screenshot FILE        write the window to a PNG file once it has been up a second\n"
           "  --plugin FILE            the plug-in (default: brunavel.so next to this program)\n"
           "In the window: space plays or stops, R records or stops recording, Ctrl+O opens a\n"
           "preset, Ctrl+S saves one. Ctrl-C, SIGTERM or closing the window stops, finishing the\n"
           "recording.\n";
}

// `args` must not contain the program's name, which would be reported as an unknown option. Fields
// are written as they are read, so after an Error `o` may be partly changed. When an option is
// repeated the last one wins.
PlayParse parsePlayOptions(const std::vector<std::string>& args, PlayOptions& o, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the current option's value.
        const auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            // The increment makes the loop skip the value. `a` stays bound to the option itself,
            // so later messages still name the option.
            out = args[++i];
            return true;
        };
        const auto ranged = [&](double low, double high, double& out) {
            std::string text;
            if (!value(text)) return false;
            if (!number(text, low, high, out)) {
                // The upper limit is printed as 64 bits because the largest seed, 4294967295, does
                // not fit an int.
                error = a + ": " + text + " is not a number from " + std::to_string(int(low)) + " to " +
                        std::to_string(int64_t(high));
                return false;
            }
            return true;
        };
        double x = 0.0;
        // Returns at once, so arguments after the help option are not checked.
        if (a == "-h" || a == "--help") return PlayParse::Help;
        if (a == "--list-devices") o.listDevices = true;
        else if (a == "--no-window") o.window = false;
        else if (a == "--audio") {
            if (!value(o.audio)) return PlayParse::Error;
            if (o.audio != "jack" && o.audio != "alsa" && o.audio != "pulse") {
                error = "--audio: " + o.audio + " is not jack, alsa or pulse";
                return PlayParse::Error;
            }
        } else if (a == "--device") {
            if (!value(o.device)) return PlayParse::Error;
        } else if (a == "--buffer") {
            if (!ranged(16, 8192, x)) return PlayParse::Error;
            // Fractions are cut off, here and for the seed and meter: 256.7 becomes 256.
            o.bufferFrames = uint32_t(x);
        } else if (a == "--preset") {
            if (!value(o.preset)) return PlayParse::Error;
        } else if (a == "--seed") {
            if (!ranged(0, 4294967295.0, x)) return PlayParse::Error;
            // A double holds every 32-bit integer exactly, so no seed is altered on the way.
            o.seed = uint32_t(x);
            // Needed beside the value because 0 is itself a seed that can be asked for.
            o.seedGiven = true;
        } else if (a == "--tempo") {
            if (!ranged(20, 300, x)) return PlayParse::Error;
            o.tempo = x;
        } else if (a == "--meter") {
            if (!ranged(1, 16, x)) return PlayParse::Error;
            o.meter = int(x);
        } else if (a == "--seconds") {
            if (!ranged(0, 86400, x)) return PlayParse::Error;
            o.seconds = x;
        } else if (a == "--record") {
            if (!value(o.record)) return PlayParse::Error;
        } else if (a == "--stems") {
            if (!value(o.stems)) return PlayParse::Error;
        } else if (a == "--midi-in") {
            if (!value(o.midiIn)) return PlayParse::Error;
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return PlayParse::Error;
        } else if (a == "--plugin") {
            if (!value(o.plugin)) return PlayParse::Error;
        } else {
            error = "unknown option " + a + " (see --help)";
            return PlayParse::Error;
        }
    }
    // These two checks look at the whole of `o`, including what it held before the call, so a
    // caller passing in earlier options must pass a consistent set.
    if (!o.screenshot.empty() && !o.window) {
        error = "--screenshot takes a picture of the window; it cannot go with --no-window";
        return PlayParse::Error;
    }
    if (!o.stems.empty() && o.record.empty()) {
        error = "--stems records along with --record FILE; give both";
        return PlayParse::Error;
    }
    return PlayParse::Run;
}
