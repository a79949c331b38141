// brunavel-render as a user runs it: the built program with the built plug-in,
// presets and samples next to it.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "host/MidiFile.h"
#include "host/PresetFile.h"
#include "host/WavFile.h"

namespace fs = std::filesystem;

namespace {

const std::string kTool = std::string(BRUNAVEL_BINARY_DIR) + "/brunavel-render";
// Instrument 0 as a short sine on many sixteenths, set by the names the plug-in reports.
const std::string kAudible = "-D '0) sin=0.8' -D '0) A=0.01' -D '0) S=0.8' -D '0) R=0.05' -D '0)bar0=0.4' ";

struct ToolRun {
    int status = -1;
    std::string errors;
    std::string output;
};

class RenderTool : public ::testing::Test {
protected:
    void SetUp() override {
        folder = ::testing::TempDir() + "render-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    ToolRun render(const std::string& arguments) const {
        const std::string errors = folder + "/.stderr", output = folder + "/.stdout";
        const std::string command =
            "cd '" + folder + "' && '" + kTool + "' " + arguments + " 2>'" + errors + "' >'" + output + "'";
        ToolRun run;
        const int raw = std::system(command.c_str());
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        std::getline(std::ifstream(errors), run.errors, '\0');
        std::getline(std::ifstream(output), run.output, '\0');
        fs::remove(errors);
        fs::remove(output);
        return run;
    }

    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            names.push_back(fs::relative(entry.path(), folder).string());
        std::sort(names.begin(), names.end());
        return names;
    }

    host::WavFile::Audio load(const std::string& name) const {
        host::WavFile::Audio audio;
        std::string error;
        EXPECT_TRUE(host::WavFile::load(folder + "/" + name, audio, error)) << name << ": " << error;
        return audio;
    }

    std::vector<char> bytes(const std::string& name) const {
        std::ifstream in(folder + "/" + name, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), {});
    }

    void write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::ofstream(folder + "/" + name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                                   std::streamsize(bytes.size()));
    }

    std::string folder;
};

}  // namespace

// Every kind of bad input gives one line naming the file or option, status 2,
// and leaves no output file behind.
TEST_F(RenderTool, BadInputIsRefusedInOneLineWithoutLeavingOutput) {
    const std::vector<uint8_t> notPreset = {'h', 'e', 'l', 'l', 'o'};
    std::vector<uint8_t> otherPlugin = {'C', 'c', 'n', 'K', 0,   0,   0,   56,  'F', 'P',
                                        'C', 'h', 0,   0,   0,   1,   'A', 'B', 'C', 'D'};
    otherPlugin.resize(64);
    std::vector<uint8_t> truncatedPreset = otherPlugin;
    std::copy_n("KTZ1", 4, truncatedPreset.begin() + 16);
    truncatedPreset[59] = 100;  // a chunk larger than the file
    write("not.fxp", notPreset);
    write("other.fxp", otherPlugin);
    write("short.fxp", truncatedPreset);
    write("bad.mid", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k', 0, 0, 0, 50, 0, 0x90, 60});
    write("runs-out.mid", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,  // header
                           'M', 'T', 'r', 'k', 0, 0, 0, 6, 0, 0x90, 60, 100, 0x10, 62});  // data runs out
    const struct {
        const char* arguments;
        const char* message;
    } cases[] = {
        {"-o out.wav --plugin missing.so", "brunavel-render: missing.so: cannot open: No such file or directory"},
        {"-o out.wav --plugin not.fxp", "brunavel-render: not.fxp: not a loadable plug-in"},
        {"-o out.wav -p missing.fxp", "brunavel-render: missing.fxp: cannot open: No such file or directory"},
        {"-o out.wav -p not.fxp", "brunavel-render: not.fxp: not a preset file"},
        {"-o out.wav -p other.fxp", "brunavel-render: other.fxp: preset for another plug-in (id ABCD, expected KTZ1)"},
        {"-o out.wav -p short.fxp", "brunavel-render: short.fxp: truncated"},
        {"-o out.wav -i missing.mid", "brunavel-render: missing.mid: cannot open"},
        {"-o out.wav -i bad.mid", "brunavel-render: bad.mid: bad chunk length"},
        {"-o out.wav -i runs-out.mid", "brunavel-render: runs-out.mid: track 1: running status past the end"},
        {"-o out.wav -D nonsense=1", "brunavel-render: --set nonsense: the plug-in has no parameter of that name"},
        {"-o out.wav -D 563=1", "brunavel-render: --set 563: no such parameter"},
        {"-o out.wav -D '0)inst.On=2'", "brunavel-render: -D: 0)inst.On: value must be between 0 and 1"},
        {"-o out.wav -t 0", "brunavel-render: -t: must be between 1 and 1000 BPM"},
        {"-o out.wav -b 0", "brunavel-render: -b: must be between 1 and 100000 bars"},
        {"-o missing/out.wav", "brunavel-render: missing/out.wav: cannot create: No such file or directory"},
        {"-o out.wav --stems missing/stems", "brunavel-render: missing/stems: cannot create the folder"},
        {"-o out.wav --stems stems --save-preset missing/p.fxp", "brunavel-render: missing/p.fxp: cannot create"},
    };
    const std::vector<std::string> before = files();
    for (const auto& c : cases) {
        const ToolRun run = render(c.arguments);
        EXPECT_EQ(run.status, 2) << c.arguments;
        EXPECT_EQ(run.errors.rfind(c.message, 0), 0u) << c.arguments << "\n  got: " << run.errors;
        EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
        EXPECT_EQ(files(), before) << c.arguments;
    }
}

TEST_F(RenderTool, HelpShowsExamples) {
    const std::string out = folder + "/help.txt";
    ASSERT_EQ(std::system(("'" + kTool + "' --help >'" + out + "'").c_str()), 0);
    std::ifstream in(out);
    std::string text;
    std::getline(in, text, '\0');
    EXPECT_NE(text.find("Examples:"), std::string::npos);
}

// The piece lasts its bars at the render's tempo plus the tail, whatever the
// sample rate, and the stems add up to the mix.
TEST_F(RenderTool, LengthFollowsBarsAndStemsSumToTheMix) {
    ASSERT_EQ(render(kAudible + "-b 3 -t 90 -m 3 -T 0.5 -f -o mix.wav --stems stems").status, 0);
    const host::WavFile::Audio mix = load("mix.wav");
    EXPECT_EQ(mix.sampleRate, 44100);
    EXPECT_EQ(mix.channels, 2);
    EXPECT_EQ(mix.frames(), size_t(3 * 3 * 44100 * 60 / 90 + 22050));
    std::vector<float> sum(mix.samples.size(), 0.0f);
    for (int i = 0; i < 4; ++i) {
        const host::WavFile::Audio stem = load("stems/instrument-" + std::to_string(i) + ".wav");
        ASSERT_EQ(stem.samples.size(), sum.size());
        for (size_t k = 0; k < sum.size(); ++k) sum[k] += stem.samples[k];
    }
    EXPECT_EQ(sum, mix.samples);
    EXPECT_GT(*std::max_element(mix.samples.begin(), mix.samples.end()), 0.01f);

    ASSERT_EQ(render("-b 3 -t 90 -m 3 -T 0.5 -r 48000 -o mix48.wav").status, 0);
    const host::WavFile::Audio mix48 = load("mix48.wav");
    EXPECT_EQ(mix48.sampleRate, 48000);
    EXPECT_EQ(mix48.bitsPerSample, 16);
    EXPECT_EQ(mix48.frames(), size_t(3 * 3 * 48000 * 60 / 90 + 24000));
}

TEST_F(RenderTool, TheSameSeedGivesTheSameFileAndAnotherSeedAnother) {
    ASSERT_EQ(render(kAudible + "-b 4 -S 11 -o a.wav").status, 0);
    ASSERT_EQ(render(kAudible + "-b 4 -S 11 -k 128 -o b.wav").status, 0);
    ASSERT_EQ(render(kAudible + "-b 4 -S 12 -o c.wav").status, 0);
    EXPECT_EQ(bytes("a.wav"), bytes("b.wav"));
    EXPECT_NE(bytes("a.wav"), bytes("c.wav"));
}

// A MIDI file sets the length of the piece unless bars or seconds are given.
TEST_F(RenderTool, AMidiFileSetsTheLength) {
    std::vector<std::vector<host::MidiNote>> tracks(1);
    tracks[0] = {{0.0, 1.0, 60, 100}, {2.0, 1.0, 64, 100}};  // ends after three beats
    std::string error;
    ASSERT_TRUE(host::MidiFile::save(folder + "/in.mid", tracks, 120.0, 4, error)) << error;
    ASSERT_EQ(render("-i in.mid -T 0.25 -o a.wav").status, 0);
    EXPECT_EQ(load("a.wav").frames(), size_t(1.5 * 44100 + 0.25 * 44100));
    ASSERT_EQ(render("-i in.mid -T 0 -b 1 -o b.wav").status, 0);
    EXPECT_EQ(load("b.wav").frames(), size_t(2 * 44100));
}

namespace {

// Frequency of the first note: zero crossings of L + R over 2048 samples after its onset.
double firstNoteFrequency(const host::WavFile::Audio& audio) {
    size_t n = 0;
    const auto mono = [&](size_t k) { return audio.samples[2 * k] + audio.samples[2 * k + 1]; };
    while (n < audio.frames() && std::fabs(mono(n)) < 0.05f) ++n;
    n += 256;  // past the attack
    int crossings = 0;
    for (size_t k = n; k + 1 < n + 2048 && k + 1 < audio.frames(); ++k) crossings += (mono(k) < 0) != (mono(k + 1) < 0);
    return crossings / 2.0 / (2048.0 / audio.sampleRate);
}

}  // namespace

// At 48000 Hz the piece has the same length in bars and the notes the same pitch.
TEST_F(RenderTool, AnotherSampleRateKeepsLengthAndPitch) {
    std::string onePitch = "-D '0)rangeLo=0.6' -D '0)rangeHi=0.6' -D '0)scale0=1' ";
    for (int k = 1; k < 12; ++k) onePitch += "-D '0)scale" + std::to_string(k) + "=0' ";
    ASSERT_EQ(render(kAudible + onePitch + "-b 2 -T 0 -S 5 -f -o a.wav").status, 0);
    ASSERT_EQ(render(kAudible + onePitch + "-b 2 -T 0 -S 5 -f -r 48000 -o b.wav").status, 0);
    const host::WavFile::Audio a = load("a.wav"), b = load("b.wav");
    EXPECT_EQ(a.frames(), size_t(2 * 2 * 44100));
    EXPECT_EQ(b.frames(), size_t(2 * 2 * 48000));
    const double f44 = firstNoteFrequency(a), f48 = firstNoteFrequency(b);
    EXPECT_GT(f44, 100.0);
    EXPECT_NEAR(f48 / f44, 1.0, 0.02) << f44 << " Hz against " << f48 << " Hz";
}

// The MIDI the plug-in sent, written with --midi-out, reads back through the same
// reader: one track per instrument, as many note-ons as the summary counts, and
// every note ended before its key starts again on the track.
TEST_F(RenderTool, PlayedNotesMatchTheSummary) {
    const ToolRun run = render(kAudible + "-D '1)inst.On=1' -D '1) sin=0.5' -b 4 -S 9 -o a.wav --midi-out a.mid");
    ASSERT_EQ(run.status, 0) << run.errors;
    host::MidiFile song;
    std::string error;
    ASSERT_TRUE(host::MidiFile::load(folder + "/a.mid", song, error)) << error;
    ASSERT_EQ(song.trackCount, 4);
    int total = 0;
    for (int i = 0; i < 4; ++i) {
        const std::string line = "instrument " + std::to_string(i) + ": ";
        const size_t at = run.output.find(line);
        ASSERT_NE(at, std::string::npos) << run.output;
        const int reported = std::stoi(run.output.substr(at + line.size()));
        EXPECT_EQ(song.noteOnCount(i), reported) << "instrument " << i;
        total += reported;
    }
    EXPECT_GT(total, 8);
    // Keys span the note table: index 0 is MIDI key 21.
    std::map<std::pair<int, int>, int> sounding;
    for (const host::MidiEvent& e : song.events) {
        EXPECT_GE(e.key, 21);
        EXPECT_LE(e.key, 21 + 95);
        int& held = sounding[{e.track, e.key}];
        held += e.isNoteOn() ? 1 : -1;
        EXPECT_TRUE(held == 0 || held == 1) << "track " << e.track << " key " << int(e.key) << " at " << e.tick;
    }
    for (const auto& [trackKey, held] : sounding) EXPECT_EQ(held, 0) << "track " << trackKey.first;
}

// A saved program, loaded back with the same seed, renders the same file; its
// --set changes are part of it.
TEST_F(RenderTool, ASavedProgramRendersTheSamePieceAgain) {
    const std::string preset = std::string(BRUNAVEL_BINARY_DIR) + "/presets/pluck-arpeggio.fxp";
    ASSERT_EQ(render("-p '" + preset + "' -D '0)rangeHi=0.9' -b 4 -S 4 -o a.wav --save-preset s.fxp").status, 0);
    ASSERT_EQ(render("-p s.fxp -b 4 -S 4 -o b.wav").status, 0);
    ASSERT_EQ(render("-p '" + preset + "' -b 4 -S 4 -o c.wav").status, 0);
    EXPECT_EQ(bytes("a.wav"), bytes("b.wav"));
    EXPECT_NE(bytes("a.wav"), bytes("c.wav"));
    host::PresetFile saved;
    std::string error;
    ASSERT_TRUE(host::PresetFile::load(folder + "/s.fxp", host::kBrunavelId, saved, error)) << error;
    EXPECT_EQ(saved.kind, host::PresetFile::Kind::Program);
    EXPECT_EQ(saved.name, "Pluck Arpeggio");
}

// Every factory preset sounds on the pairs of the instruments it switches on and
// is silent on the others; the default run uses the first of them.
TEST_F(RenderTool, EveryPresetSoundsOnItsInstrumentsOnly) {
    const struct {
        const char* name;
        std::array<bool, 4> on;
    } presets[] = {{"ambient-pads", {true, true, true, false}},
                   {"pluck-arpeggio", {true, true, true, false}},
                   {"percussion", {true, true, true, true}},
                   {"ensemble", {true, true, true, true}}};
    for (const auto& preset : presets) {
        const std::string path = std::string(BRUNAVEL_BINARY_DIR) + "/presets/" + preset.name + ".fxp";
        const std::string stems = std::string("stems-") + preset.name;
        ASSERT_EQ(render("-p '" + path + "' -b 8 -S 1 -f --stems " + stems).status, 0) << preset.name;
        for (int i = 0; i < 4; ++i) {
            const host::WavFile::Audio stem = load(stems + "/instrument-" + std::to_string(i) + ".wav");
            float peak = 0.0f;
            for (float x : stem.samples) peak = std::max(peak, std::fabs(x));
            if (preset.on[size_t(i)]) {
                EXPECT_GT(peak, 0.01f) << preset.name << ", instrument " << i;
                EXPECT_LT(peak, 1.0f) << preset.name << ", instrument " << i;
            } else {
                EXPECT_EQ(peak, 0.0f) << preset.name << ", instrument " << i;
            }
        }
    }
    ASSERT_EQ(render("-b 2 -S 1 -o default.wav").status, 0);
    ASSERT_EQ(render("-b 2 -S 1 -p '" + std::string(BRUNAVEL_BINARY_DIR) + "/presets/ambient-pads.fxp' -o first.wav")
                  .status,
              0);
    EXPECT_EQ(bytes("default.wav"), bytes("first.wav"));
}
