/*
 * Turns the argument list into a RenderOptions by way of one table, whose rows carry the function
 * that checks a value and stores it. parseRenderOptions splits name from value, finds the row,
 * applies it and, after the last argument, checks the rules that involve several options. It fills
 * a local copy, so the caller's options change only on success. The functions after it derive the
 * container and the sample format from finished options, and parseRenderOptions itself asks
 * audioContainer.
 */
#include "tools/brunavel-render/RenderOptions.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string_view>
#include <cmath>
#include <functional>
#include <limits>

namespace {

// Succeeds only if the whole text is one number: "12x", " 12" and "+12" fail, because from_chars
// skips no blanks and takes no plus sign. `out` may be changed even then ("12x" leaves 12 in it),
// so callers must go by the result.
template <typename Number>
bool parseNumber(const std::string& text, Number& out) {
    const char* end = text.data() + text.size();
    const auto [stop, status] = std::from_chars(text.data(), end, out);
    if constexpr (std::is_floating_point_v<Number>) {
        // from_chars reads "inf" and "nan" as numbers. A NaN would slip through range checks,
        // since it compares neither below the low nor above the high limit.
        if (status == std::errc() && !std::isfinite(out)) return false;
    }
    return status == std::errc() && stop == end && !text.empty();
}

// One row of the table. `apply` receives the value as text, empty for a flag, and on failure
// leaves a reason that parseRenderOptions puts the option's name in front of.
struct Option {
    const char* longName;
    char shortName;  // 0: long form only
    bool takesValue;
    std::function<bool(RenderOptions&, const std::string&, std::string&)> apply;
};

// A number within [low, high], or a reason naming the range.
template <typename Number>
auto ranged(Number RenderOptions::*field, Number low, Number high, const char* unit) {
    // Captured by value, because the lambda stays in the table after ranged has returned.
    return [=](RenderOptions& o, const std::string& text, std::string& why) {
        Number value{};
        if (!parseNumber(text, value)) {
            why = "'" + text + "' is not a" + (std::is_integral_v<Number> ? "n integer" : " number");
            return false;
        }
        if (value < low || value > high) {
            // to_string gives a double six decimals, so 0.001 arrives as "0.001000" and is cut to
            // "0.001", and 86400 loses its zeros and then its point. Integers have no point and
            // keep their zeros: 8000 stays "8000".
            const auto show = [](Number n) {
                std::string s = std::to_string(n);
                if (s.find('.') != std::string::npos) {
                    s.erase(s.find_last_not_of('0') + 1);
                    if (s.back() == '.') s.pop_back();
                }
                return s;
            };
            why = "must be between " + show(low) + " and " + show(high) + unit + " (got " + text + ")";
            return false;
        }
        o.*field = value;
        return true;
    };
}

auto text(std::string RenderOptions::*field) {
    return [=](RenderOptions& o, const std::string& value, std::string& why) {
        // An empty string in the options means "not given", so a value such as "--output=" must
        // not be stored as if it were a choice.
        if (value.empty()) {
            why = "needs a non-empty value";
            return false;
        }
        o.*field = value;
        return true;
    };
}

auto flag(bool RenderOptions::*field) {
    // The assignment yields true, which also serves as the success result.
    return [=](RenderOptions& o, const std::string&, std::string&) { return (o.*field = true); };
}

bool parseSetting(RenderOptions& o, const std::string& text, std::string& why) {
    // The last equals sign separates the value, so a parameter name may contain one: "a=b=0.5"
    // sets "a=b" to 0.5. A sign at either end leaves the name or the value empty and is refused.
    const size_t equals = text.rfind('=');
    if (equals == std::string::npos || equals == 0 || equals + 1 == text.size()) {
        why = "expects NAME=VALUE or INDEX=VALUE (got '" + text + "')";
        return false;
    }
    ParameterSetting setting;
    setting.target = text.substr(0, equals);
    const std::string valueText = text.substr(equals + 1);
    if (!parseNumber(valueText, setting.value) || setting.value < 0.0f || setting.value > 1.0f) {
        why = setting.target + ": value must be between 0 and 1 (got " + valueText + ")";
        return false;
    }
    // Numbers go first: the target "3" means parameter 3 even if some parameter bears the name
    // "3". A target like "3x" fails as a whole and stays a name, which resolveSettings looks up.
    setting.byIndex = parseNumber(setting.target, setting.index);
    // Digits alone that did not parse are too large for an int, such as 99999999999. They are
    // refused here, or they would be looked up as a name.
    if (!setting.byIndex && setting.target.find_first_not_of("0123456789") == std::string::npos) {
        why = setting.target + ": not a parameter index";
        return false;
    }
    if (setting.byIndex && setting.index < 0) {
        why = setting.target + ": parameter indices start at 0";
        return false;
    }
    o.settings.push_back(setting);
    return true;
}

// The later of --float and --bits wins: "--float --bits 16" ends with integer samples, "--bits 16
// --float" with float ones.
bool parseBits(RenderOptions& o, const std::string& text, std::string& why) {
    if (text == "16" || text == "24") {
        o.bits = text == "16" ? 16 : 24;
        o.floatOutput = false;
    } else if (text == "32f") {
        // `bits` keeps its value, which sampleFormat does not read while floatOutput is set.
        o.floatOutput = true;
    } else {
        why = "must be 16, 24 or 32f (got '" + text + "')";
        return false;
    }
    return true;
}

bool parseFormat(RenderOptions& o, const std::string& text, std::string& why) {
    if (text == "wav" || text == "flac") {
        o.container = text == "wav" ? host::AudioContainer::Wav : host::AudioContainer::Flac;
        return true;
    }
    why = "must be wav or flac (got '" + text + "')";
    return false;
}

// Compares text, not numbers, so "08" is refused. So is "0", the default that leaves the width to
// the plug-in.
bool parseLanes(RenderOptions& o, const std::string& text, std::string& why) {
    for (const int width : {1, 4, 8, 16}) {
        if (text == std::to_string(width)) {
            o.laneWidth = width;
            return true;
        }
    }
    why = "must be 1, 4, 8 or 16 (got '" + text + "')";
    return false;
}


// Built on the first call and then kept, so the pointers parseRenderOptions takes to its rows stay
// valid. The range of "seconds" starts above zero because 0 in that field means that the length
// comes from `bars`.
const std::vector<Option>& options() {
    static const std::vector<Option> table = {
        {"bars", 'b', true, ranged(&RenderOptions::bars, 1, kMaxBars, " bars")},
        {"seconds", 's', true, ranged(&RenderOptions::seconds, 0.001, 86400.0, " seconds")},
        {"tempo", 't', true, ranged(&RenderOptions::tempo, 1.0, 1000.0, " BPM")},
        {"meter", 'm', true, ranged(&RenderOptions::meter, 1, 64, " beats per bar")},
        {"rate", 'r', true, ranged(&RenderOptions::sampleRate, 8000, 384000, " Hz")},
        {"block", 'k', true, ranged(&RenderOptions::blockSize, 1, 8192, " samples")},
        {"seed", 'S', true, ranged(&RenderOptions::seed, 0u, std::numeric_limits<uint32_t>::max(), "")},
        {"preset", 'p', true, text(&RenderOptions::preset)},
        {"set", 'D', true, parseSetting},
        {"midi", 'i', true, text(&RenderOptions::midiIn)},
        {"tail", 'T', true, ranged(&RenderOptions::tail, 0.0, 600.0, " seconds")},
        {"output", 'o', true, text(&RenderOptions::output)},
        {"stems", 0, true, text(&RenderOptions::stemsFolder)},
        {"lanes", 0, true, parseLanes},
        {"midi-out", 0, true, text(&RenderOptions::midiOut)},
        {"save-preset", 0, true, text(&RenderOptions::savePreset)},
        {"float", 'f', false, flag(&RenderOptions::floatOutput)},
        {"bits", 0, true, parseBits},
        {"format", 0, true, parseFormat},
        {"plugin", 0, true, text(&RenderOptions::plugin)},
        {"quiet", 'q', false, flag(&RenderOptions::quiet)},
    };
    return table;
}

}  // namespace

OptionsResult parseRenderOptions(const std::vector<std::string>& arguments, RenderOptions& result,
                                 std::string& error) {
    RenderOptions o;
    bool barsGiven = false, secondsGiven = false;
    for (size_t k = 0; k < arguments.size(); ++k) {
        const std::string& argument = arguments[k];
        // Looked for only where an option may stand: in "-o --help" the second word is the file
        // name. Errors in arguments before it are reported first, those after it are not reached.
        if (argument == "-h" || argument == "--help") return OptionsResult::Help;
        const Option* option = nullptr;
        std::string name = argument, value;
        bool valueAttached = false;
        if (argument.rfind("--", 0) == 0 && argument.size() > 2) {
            // The first equals sign ends the option's name, so "--set=a=0.5" hands "a=0.5" to
            // parseSetting. Without one, substr up to npos takes the whole argument.
            const size_t equals = argument.find('=');
            name = argument.substr(0, equals);
            if (equals != std::string::npos) {
                value = argument.substr(equals + 1);
                valueAttached = true;
            }
            for (const Option& candidate : options())
                if (name == std::string("--") + candidate.longName) option = &candidate;
        } else if (argument.size() >= 2 && argument[0] == '-' && argument[1] != '-') {
            // The value may follow the letter directly: "-b32" is "-b" with "32". For the same
            // reason flags cannot be joined: "-qf" reads as "-q" with the value "f" and is refused
            // below.
            name = argument.substr(0, 2);
            for (const Option& candidate : options())
                if (candidate.shortName == argument[1]) option = &candidate;
            if (option && argument.size() > 2) {
                value = argument.substr(2);
                valueAttached = true;
            }
        } else {
            error = "unexpected argument '" + argument + "' (see --help)";
            return OptionsResult::Error;
        }
        if (!option) {
            error = "unknown option '" + name + "' (see --help)";
            return OptionsResult::Error;
        }
        if (option->takesValue && !valueAttached) {
            if (k + 1 >= arguments.size()) {
                error = name + ": needs a value";
                return OptionsResult::Error;
            }
            // The next argument is taken whatever it looks like, so "-t -5" is reported as out of
            // range and not as an unknown option. Advancing `k` keeps the loop from reading the
            // value as an option.
            value = arguments[++k];
        } else if (!option->takesValue && valueAttached) {
            error = name + ": takes no value";
            return OptionsResult::Error;
        }
        std::string why;
        if (!option->apply(o, value, why)) {
            error = name + ": " + why;
            return OptionsResult::Error;
        }
        // The two length options are recognised by their letters, whichever form was typed.
        // Changing 'b' or 's' in the table means changing these lines too.
        barsGiven |= option->shortName == 'b';
        secondsGiven |= option->shortName == 's';
    }
    if (barsGiven && secondsGiven) {
        error = "--bars and --seconds: give only one of them";
        return OptionsResult::Error;
    }
    if (o.output.empty() && o.stemsFolder.empty() && o.midiOut.empty() && o.savePreset.empty()) {
        error = "nothing to write: give -o FILE, --stems DIR, --midi-out FILE or --save-preset FILE";
        return OptionsResult::Error;
    }
    // Tested after the loop because the options may come in any order. A render that writes only
    // MIDI or a preset has no audio file, so its sample format does not matter.
    const bool audio = !o.output.empty() || !o.stemsFolder.empty();
    if (audio && o.floatOutput && audioContainer(o) == host::AudioContainer::Flac) {
        error = "FLAC holds 16- or 24-bit samples, not float: give --bits 16 or --bits 24";
        return OptionsResult::Error;
    }
    o.lengthGiven = barsGiven || secondsGiven;
    result = std::move(o);
    return OptionsResult::Render;
}

host::AudioContainer audioContainer(const RenderOptions& options) {
    if (options.container) return *options.container;
    // With stems alone `output` is empty, has no extension and gives WAV.
    return hasExtension(options.output, ".flac") ? host::AudioContainer::Flac : host::AudioContainer::Wav;
}

host::SampleFormat sampleFormat(const RenderOptions& options) {
    // Asked first, because `bits` still holds 16 or 24 when float is chosen.
    if (options.floatOutput) return host::SampleFormat::Float32;
    return options.bits == 24 ? host::SampleFormat::Pcm24 : host::SampleFormat::Pcm16;
}

// Only the path is folded to lower case, so `extension` must be given in lower case: "Mix.FLAC"
// matches ".flac", but "mix.flac" would not match ".FLAC".
bool hasExtension(const std::string& path, std::string_view extension) {
    // Without this test the start of the comparison would lie before the beginning of a short
    // path.
    if (path.size() < extension.size()) return false;
    return std::equal(extension.begin(), extension.end(), path.end() - long(extension.size()),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

// The defaults quoted here repeat the initial values in RenderOptions, and the option names repeat
// the table, so a change there has to be made here as well.
std::string renderUsage() {
    return R"(usage: brunavel-render [options] -o FILE.wav

Loads the brunavel.so VST 2.x plug-in, lets it compose for the given length
and writes what it played.

Piece:
  -b, --bars N            length in bars (default 16, or the length of the --midi file)
  -s, --seconds S         length in seconds instead of bars
  -t, --tempo BPM         tempo in quarter notes per minute (default 120)
  -m, --meter N           beats per bar (default 4)
  -T, --tail S            after the piece, let notes release and effects ring out until
                          all is silent (below -90 dBFS), for at most S seconds (default 10)
  -S, --seed N            random seed; the same seed and settings give the same file (default 1)
  -p, --preset FILE       load a .fxp program or .fxb bank (default: the first factory preset)
  -D, --set NAME=VALUE    set a parameter by the name the plug-in reports (every parameter
      --set INDEX=VALUE   of that name) or by index; VALUE from 0 to 1; may be repeated
  -i, --midi FILE         play a Standard MIDI File into the plug-in (MIDI-trigger mode)

Audio:
  -r, --rate HZ           sample rate (default 44100)
  -k, --block N           block size in samples (default 512)
      --bits 16|24|32f    sample size of the audio files: 16-bit (default), 24-bit or
                          32-bit float (WAV only)
  -f, --float             the same as --bits 32f
      --format wav|flac   file kind of the mix and the stems (default: from the -o name,
                          .flac is FLAC, anything else WAV; stems follow the mix)

Outputs (at least one):
  -o, --output FILE       the stereo mix of the four instruments (WAV or FLAC)
      --stems DIR         one stereo file per instrument in DIR (instrument-N.wav or .flac)
      --midi-out FILE     the MIDI the plug-in sent: the notes played, one track
                          per instrument
      --save-preset FILE  the program rendered (preset and --set changes) as .fxp, or
                          as a bank when FILE ends in .fxb: with the same seed it
                          renders the same piece again

Testing:
      --lanes 1|4|8|16    voices and effects at most this many side by side in SIMD
                          lanes (1: one by one); every width renders the same file

  -q, --quiet             print nothing but errors and warnings
      --plugin PATH       the plug-in to load (default: brunavel.so next to this program)
  -h, --help              show this text

Examples:
  brunavel-render -o demo.wav
  brunavel-render -p presets/pluck-arpeggio.fxp -b 32 -t 96 -S 7 -o pluck.wav
  brunavel-render -D 1)inst.On=1 -D 0)rangeHi=0.8 --stems stems/ -o mix.wav
  brunavel-render -i song.mid -o song.wav --midi-out played.mid
)";
}
