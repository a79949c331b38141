// The factory preset tables that make-presets reads.
#include "tools/make-presets/PresetTable.h"

#include <gtest/gtest.h>

namespace presets {
namespace {

// One table with every shape of value: single numbers, ranges, lists, switches and a sample line.
// Comments, blanks and a trailing "# lead" must not disturb it.
TEST(PresetTable, KeysChangeOnlyWhatTheyName) {
    const char* text =
        "# a comment\n"
        "name  Two Words\n"
        "instrument 2   # lead\n"
        "on yes\n"
        "pitch 0.1 0.9\n"
        "scale 1 0 0 0 0.5 0 0 0.25 0 0 0 0\n"
        "echo-lag 0.4\n"
        "saw 0.2 0.3\n"
        "q 0.35\n"
        "sweep on\n"
        "reverb 0.1 0.2 0.3 0.4 0.5 0.6\n"
        "sample 1 hat.wav gain 0.3 pitch 1.5 off\n";
    FactoryPreset preset;
    std::string error;
    ASSERT_TRUE(readPresetTable(text, preset, error)) << error;
    EXPECT_EQ(preset.name, "Two Words");
    // The lines after "instrument 2" belong to that instrument; instrument 0 stays off.
    const Instrument& in = preset.instruments[2];
    EXPECT_TRUE(in.on);
    EXPECT_FALSE(preset.instruments[0].on);
    // The comparison is exact, so the text has to be read as the same float the compiler makes of
    // 0.1f.
    EXPECT_EQ(in.pitch.low, 0.1f);
    EXPECT_EQ(in.pitch.high, 0.9f);
    // Weights run from C to B, so index 4 is E.
    EXPECT_EQ(in.scale[4], 0.5f);
    EXPECT_EQ(in.echoLag, 0.4f);
    EXPECT_EQ(in.voice.saw.low, 0.2f);
    EXPECT_EQ(in.voice.saw.high, 0.3f);
    // A single value sets both ends of a range, here 0.35 to 0.35.
    EXPECT_EQ(in.voice.q.low, 0.35f);
    EXPECT_EQ(in.voice.q.high, 0.35f);
    EXPECT_TRUE(in.voice.sweep);
    EXPECT_EQ(in.reverb.mix, 0.6f);
    EXPECT_EQ(in.samples[1].file, "hat.wav");
    // "off" disables the slot, yet its file, gain and pitch are still stored.
    EXPECT_FALSE(in.samples[1].enabled);
    EXPECT_EQ(in.samples[1].gain, 0.3f);
    EXPECT_EQ(in.samples[1].pitch, 1.5f);
    // Everything else keeps its default.
    EXPECT_EQ(in.density, Instrument{}.density);
    EXPECT_EQ(in.voice.pan.low, Voice{}.pan.low);
}

// Lines are counted from 1. A missing name belongs to no line, so that message carries no number.
TEST(PresetTable, MalformedTablesAreRefusedWithTheLine) {
    // "0.1x" is refused as a whole, not read as 0.1. In a sample line the pitch may be left out,
    // the gain may not.
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"instrument 0\non yes\n", "no name line"},
        {"name X\non yes\n", "line 2: \"on\" before the first instrument line"},
        {"name X\ninstrument 4\n", "line 2: expected: instrument 0..3"},
        {"name X\ninstrument 0\ncolour red\n", "line 3: unknown key: colour"},
        {"name X\ninstrument 0\nsaw 0.1 0.2 0.3\n", "line 3: saw takes one value or a low and a high one"},
        {"name X\ninstrument 0\nsaw 0.1x\n", "line 3: not a number among the values of saw"},
        {"name X\ninstrument 0\nscale 1 0 0\n", "line 3: scale takes 12 weights, C to B"},
        {"name X\ninstrument 0\nchorus 1\n", "line 3: chorus takes 8 values"},
        {"name X\ninstrument 0\nsweep maybe\n", "line 3: sweep takes yes/on or no/off"},
        {"name X\ninstrument 0\nsample 4 a.wav gain 1\n", "line 3: expected: sample SLOT(0..3) FILE gain G [pitch P] [off]"},
        {"name X\ninstrument 0\nsample 0 a.wav pitch 2 loud\n", "line 3: unexpected in a sample line: loud"},
        {"name X\ninstrument 0\nsample 0 a.wav pitch 2 off\n", "line 3: a sample line needs its gain"},
    };
    // The whole message is compared, so a change of wording has to be made here too.
    for (const auto& c : cases) {
        FactoryPreset preset;
        std::string error;
        EXPECT_FALSE(readPresetTable(c.text, preset, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

}  // namespace
}  // namespace presets
