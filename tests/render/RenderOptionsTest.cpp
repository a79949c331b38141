/*
 * Feeds argument lists to the command-line parser of brunavel-render without rendering anything.
 * Each parse ends in Render with the options filled in, in Help, or in Error with a one-line
 * message. The tests go from the defaults through the equivalent spellings of an option to a table
 * of mistakes. The last one checks the audio container and sample format, which are worked out
 * from the parsed options afterwards.
 */
#include "tools/brunavel-render/RenderOptions.h"

#include <gtest/gtest.h>

namespace {

// The list holds the arguments alone, without the program's name in front.
OptionsResult parse(std::vector<std::string> arguments, RenderOptions& options, std::string& error) {
    return parseRenderOptions(arguments, options, error);
}

}  // namespace

// An output has to be named because a run that would write nothing is an error.
TEST(RenderOptions, DefaultsNeedOnlyAnOutput) {
    RenderOptions o;
    std::string error;
    ASSERT_EQ(parse({"-o", "demo.wav"}, o, error), OptionsResult::Render) << error;
    EXPECT_EQ(o.output, "demo.wav");
    // With the default tempo and meter, 16 bars last 16 * 4 * 60 / 120 = 32 seconds before the
    // tail.
    EXPECT_EQ(o.bars, 16);
    // Zero means that no length in seconds was given; it cannot be mistaken for a request, as
    // --seconds accepts nothing below 0.001.
    EXPECT_EQ(o.seconds, 0.0);
    EXPECT_EQ(o.tempo, 120.0);
    EXPECT_EQ(o.meter, 4);
    EXPECT_EQ(o.sampleRate, 44100);
    EXPECT_EQ(o.seed, 1u);
    EXPECT_TRUE(o.preset.empty());
    EXPECT_FALSE(o.quiet);
}

TEST(RenderOptions, LongShortAndAttachedFormsAgree) {
    // The same settings three times: long options with separate values, short ones with separate
    // values, and short ones with the value attached. Options spelled only in long form here, such
    // as --stems, take their value after a blank or after "=". The values differ from the defaults
    // checked above, so an option that is ignored shows up.
    const std::vector<std::vector<std::string>> forms = {
        {"--bars", "8", "--tempo", "96.5", "--meter", "3", "--rate", "48000", "--block", "64", "--seed", "4000000000",
         "--preset", "p.fxp", "--set", "0)inst.On=1", "--set", "321=0.25", "--midi", "in.mid", "--tail", "0",
         "--output", "mix.wav", "--stems", "stems", "--midi-out", "out.mid", "--save-preset", "s.fxp", "--float",
         "--quiet", "--plugin", "x.so"},
        {"-b", "8", "-t", "96.5", "-m", "3", "-r", "48000", "-k", "64", "-S", "4000000000", "-p", "p.fxp", "-D",
         "0)inst.On=1", "-D", "321=0.25", "-i", "in.mid", "-T", "0", "-o", "mix.wav", "--stems=stems",
         "--midi-out=out.mid", "--save-preset=s.fxp", "-f", "-q", "--plugin=x.so"},
        {"-b8", "-t96.5", "-m3", "-r48000", "-k64", "-S4000000000", "-pp.fxp", "-D0)inst.On=1", "-D321=0.25",
         "-iin.mid", "-T0", "-omix.wav", "--stems", "stems", "--midi-out", "out.mid", "--save-preset", "s.fxp",
         "-f", "-q", "--plugin", "x.so"},
    };
    for (const auto& arguments : forms) {
        RenderOptions o;
        std::string error;
        ASSERT_EQ(parse(arguments, o, error), OptionsResult::Render) << error;
        EXPECT_EQ(o.bars, 8);
        EXPECT_EQ(o.tempo, 96.5);
        EXPECT_EQ(o.meter, 3);
        EXPECT_EQ(o.sampleRate, 48000);
        EXPECT_EQ(o.blockSize, 64);
        // Above 2147483647, the largest signed 32-bit value, so the seed has to be read and kept
        // as unsigned.
        EXPECT_EQ(o.seed, 4000000000u);
        EXPECT_EQ(o.preset, "p.fxp");
        ASSERT_EQ(o.settings.size(), 2u);
        EXPECT_EQ(o.settings[0].target, "0)inst.On");
        // A leading digit does not make an index: "0)inst.On" is a name, while "321" is digits
        // throughout.
        EXPECT_FALSE(o.settings[0].byIndex);
        EXPECT_EQ(o.settings[0].value, 1.0f);
        EXPECT_TRUE(o.settings[1].byIndex);
        EXPECT_EQ(o.settings[1].index, 321);
        EXPECT_EQ(o.settings[1].value, 0.25f);
        EXPECT_EQ(o.midiIn, "in.mid");
        // Zero is a valid tail, unlike zero seconds or zero bars.
        EXPECT_EQ(o.tail, 0.0);
        EXPECT_EQ(o.output, "mix.wav");
        EXPECT_EQ(o.stemsFolder, "stems");
        EXPECT_EQ(o.midiOut, "out.mid");
        EXPECT_EQ(o.savePreset, "s.fxp");
        EXPECT_TRUE(o.floatOutput);
        EXPECT_TRUE(o.quiet);
        EXPECT_EQ(o.plugin, "x.so");
    }
}

TEST(RenderOptions, SecondsReplaceBarsAndNamesMayHoldBlanks) {
    RenderOptions o;
    std::string error;
    // Stems alone count as an output, so no -o is needed. The setting reaches the parser as one
    // argument, and the blank inside it stays part of the name before the "=".
    ASSERT_EQ(parse({"-s", "12.5", "-D", "0) Panorama=0.5", "--stems", "out"}, o, error), OptionsResult::Render);
    EXPECT_EQ(o.seconds, 12.5);
    EXPECT_EQ(o.settings.at(0).target, "0) Panorama");
}

TEST(RenderOptions, HelpWinsAndShowsExamples) {
    RenderOptions o;
    std::string error;
    // A bad value ahead of --help is still reported as an error.
    EXPECT_EQ(parse({"--tempo", "-3", "--help"}, o, error), OptionsResult::Error);
    // Help is given even though no output is named, so it has to be recognized before the check
    // for something to write.
    EXPECT_EQ(parse({"-h"}, o, error), OptionsResult::Help);
    EXPECT_EQ(parse({"-o", "x.wav", "--help"}, o, error), OptionsResult::Help);
    const std::string usage = renderUsage();
    EXPECT_NE(usage.find("Examples:"), std::string::npos);
    EXPECT_NE(usage.find("brunavel-render -o demo.wav"), std::string::npos);
    // A long option added to this list must also appear in the usage text.
    for (const char* option : {"--bars", "--seconds", "--tempo", "--meter", "--rate", "--block", "--seed", "--preset",
                               "--set", "--midi", "--tail", "--output", "--stems", "--midi-out", "--save-preset",
                               "--quiet", "--plugin"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

// Each mistake gives one line that names the option and what is wrong.
TEST(RenderOptions, BadValuesAreNamedInOneLine) {
    // The option is named as it was typed, -t or --tempo. Ranges are tried at or just past their
    // limits: 4294967296 is 2^32, one more than a 32-bit seed can hold, and 99999999999 is too
    // large for a parameter index. "nan" and "inf" need a refusal of their own because the C
    // library's number parsing accepts both. Some messages here are only the beginning of the full
    // text.
    const struct {
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        {{"--tempo", "0"}, "--tempo: must be between 1 and 1000 BPM (got 0)"},
        {{"-t", "-120"}, "-t: must be between 1 and 1000 BPM (got -120)"},
        {{"--tempo=100000"}, "--tempo: must be between 1 and 1000 BPM (got 100000)"},
        {{"--tempo", "fast"}, "--tempo: 'fast' is not a number"},
        {{"--tempo", "nan"}, "--tempo: 'nan' is not a number"},
        {{"--tempo", "inf"}, "--tempo: 'inf' is not a number"},
        {{"--bars", "0"}, "--bars: must be between 1 and 100000 bars (got 0)"},
        {{"--bars", "2.5"}, "--bars: '2.5' is not an integer"},
        {{"--seconds", "0"}, "--seconds: must be between 0.001 and 86400 seconds (got 0)"},
        {{"--meter", "0"}, "--meter: must be between 1 and 64 beats per bar (got 0)"},
        {{"--rate", "100"}, "--rate: must be between 8000 and 384000 Hz (got 100)"},
        {{"--block", "0"}, "--block: must be between 1 and 8192 samples (got 0)"},
        {{"--seed", "-1"}, "--seed: '-1' is not an integer"},
        {{"--seed", "4294967296"}, "--seed: '4294967296' is not an integer"},
        {{"--tail", "-1"}, "--tail: must be between 0 and 600 seconds (got -1)"},
        {{"--lanes", "2"}, "--lanes: must be 1, 4, 8 or 16 (got '2')"},
        {{"--set", "0)inst.On=1.5"}, "--set: 0)inst.On: value must be between 0 and 1 (got 1.5)"},
        {{"-D", "7=-0.1"}, "-D: 7: value must be between 0 and 1 (got -0.1)"},
        {{"--set", "0)inst.On"}, "--set: expects NAME=VALUE or INDEX=VALUE (got '0)inst.On')"},
        {{"--set", "=1"}, "--set: expects NAME=VALUE"},
        {{"--set", "99999999999=1"}, "--set: 99999999999: not a parameter index"},
        {{"--preset", ""}, "--preset: needs a non-empty value"},
        {{"--bars", "4", "--seconds", "3"}, "--bars and --seconds: give only one of them"},
        {{"--tempo"}, "--tempo: needs a value"},
        {{"--quiet=yes"}, "--quiet: takes no value"},
        {{"--frobnicate"}, "unknown option '--frobnicate' (see --help)"},
        {{"-z"}, "unknown option '-z' (see --help)"},
        {{"demo.wav"}, "unexpected argument 'demo.wav' (see --help)"},
        {{"-t", "100"}, "nothing to write: give -o FILE"},
        {{"--bits", "20"}, "--bits: must be 16, 24 or 32f (got '20')"},
        {{"--bits", "32"}, "--bits: must be 16, 24 or 32f (got '32')"},
        {{"--format", "mp3"}, "--format: must be wav or flac (got 'mp3')"},
        {{"--format", "flac", "-f"}, "FLAC holds 16- or 24-bit samples, not float"},
        {{"-o", "y.flac", "--bits", "32f"}, "FLAC holds 16- or 24-bit samples, not float"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        // A valid output goes in front so that the mistake under test is the only one; without it,
        // the missing output could be reported instead. The "nothing to write" case has to go
        // without. Where a case brings its own -o, as with y.flac, the later one counts, and its
        // name makes the container FLAC.
        if (std::string(c.message).rfind("nothing", 0) != 0) arguments.insert(arguments.begin(), {"-o", "x.wav"});
        RenderOptions o;
        std::string error;
        EXPECT_EQ(parse(arguments, o, error), OptionsResult::Error) << c.message;
        // Finding the message at position 0 means that the error starts with it; more text may
        // follow.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << "got: " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

// An explicit --format beats the ending of the mix name, so mix.flac with --format wav is a WAV
// file. Without --format the ending decides, in any letter case, and without a mix the container
// is WAV. Samples are 16-bit unless --bits or -f says otherwise.
TEST(RenderOptions, AudioFileKindComesFromFormatOrTheMixName) {
    using host::AudioContainer;
    using host::SampleFormat;
    // In "-f --bits 16" the later option wins and gives 16-bit samples. The last case pairs FLAC
    // with float, which is refused when a mix is written, but passes here because only MIDI is.
    const struct {
        std::vector<std::string> arguments;
        AudioContainer container;
        SampleFormat format;
    } cases[] = {
        {{"-o", "mix.wav"}, AudioContainer::Wav, SampleFormat::Pcm16},
        {{"-o", "mix.flac"}, AudioContainer::Flac, SampleFormat::Pcm16},
        {{"-o", "Mix.FLAC", "--bits", "24"}, AudioContainer::Flac, SampleFormat::Pcm24},
        {{"-o", "mix.wav", "--bits", "24"}, AudioContainer::Wav, SampleFormat::Pcm24},
        {{"-o", "mix.wav", "--bits", "32f"}, AudioContainer::Wav, SampleFormat::Float32},
        {{"-o", "mix.wav", "-f", "--bits", "16"}, AudioContainer::Wav, SampleFormat::Pcm16},
        {{"-o", "mix", "--format", "flac"}, AudioContainer::Flac, SampleFormat::Pcm16},
        {{"-o", "mix.flac", "--format", "wav"}, AudioContainer::Wav, SampleFormat::Pcm16},
        {{"--stems", "s", "--format=flac", "--bits=24"}, AudioContainer::Flac, SampleFormat::Pcm24},
        {{"--stems", "s", "-f"}, AudioContainer::Wav, SampleFormat::Float32},
        {{"--midi-out", "x.mid", "--format", "flac", "-f"}, AudioContainer::Flac, SampleFormat::Float32},
    };
    for (const auto& c : cases) {
        RenderOptions o;
        std::string error;
        ASSERT_EQ(parse(c.arguments, o, error), OptionsResult::Render) << error;
        // The argument after the first option, a file or folder name, labels a failing case.
        EXPECT_EQ(audioContainer(o), c.container) << c.arguments[1];
        EXPECT_EQ(sampleFormat(o), c.format) << c.arguments[1];
    }
}
