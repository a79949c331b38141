// brunavel-render as a user runs it: the built program with the built plug-in,
// presets and samples next to it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <sndfile.h>
#include <sys/stat.h>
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
#include "platform/LittleEndian.h"
#include "sound/SampleSetupRecord.h"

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
        folder = ::testing::TempDir() + "render-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                 "-" + std::to_string(::getpid());  // other checkouts may run the same tests at once
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    // Renders the preset at rates from 8 to 96 kHz and expects its peaks within 6 dB of each other.
    void expectLevelAtEveryRate(const char* preset);

    ToolRun render(const std::string& arguments) const {
        const std::string errors = folder + "/.stderr", output = folder + "/.stdout";
        const std::string command =
            "cd '" + folder + "' && timeout -s KILL 120 '" + kTool + "' " + arguments + " 2>'" + errors + "' >'" + output + "'";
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
    // Presets in the right wrapper whose chunk the plug-in refuses.
    const auto refusedPreset = [](std::vector<uint8_t> chunk) {
        host::PresetFile preset;
        preset.name = "refused";
        preset.parameterCount = 563;
        preset.chunk = std::move(chunk);
        return preset.serialize();
    };
    write("garbage.fxp", refusedPreset({'g', 'a', 'r', 'b', 'a', 'g', 'e', '!'}));
    write("empty.fxp", refusedPreset({}));
    write("absurd.fxp", refusedPreset({0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0}));
    write("not.fxp", notPreset);
    ASSERT_EQ(mkfifo((folder + "/fifo").c_str(), 0600), 0);
    // One note, then the end of the track 2^28 ticks later: about 700,000 bars.
    write("endless.mid", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,
                          'M', 'T', 'r', 'k', 0, 0, 0, 16, 0, 0x90, 60, 100, 0x81, 0, 0x80, 60, 0,
                          0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0x2F, 0});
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
        {"-o out.wav -p garbage.fxp", "brunavel-render: garbage.fxp: the plug-in refused the program in it"},
        {"-o out.wav -p empty.fxp", "brunavel-render: empty.fxp: the plug-in refused the program in it"},
        {"-o out.wav -p absurd.fxp", "brunavel-render: absurd.fxp: the plug-in refused the program in it"},
        {"-o out.wav -i missing.mid", "brunavel-render: missing.mid: cannot open"},
        {"-o out.wav -i fifo", "brunavel-render: fifo: not a regular file"},
        {"-o out.wav -p fifo", "brunavel-render: fifo: not a regular file"},
        {"-o out.wav -i .", "brunavel-render: .: not a regular file"},
        {"-o out.wav -i bad.mid", "brunavel-render: bad.mid: bad chunk length"},
        {"-o out.wav -i runs-out.mid", "brunavel-render: runs-out.mid: track 1: running status past the end"},
        {"-o out.wav -i endless.mid", "brunavel-render: endless.mid: lasts 699051 bars; a render has at most 100000"},
        {"-o out.wav -s 86400 -t 1000 -m 1", "brunavel-render: the piece: lasts 1440000 bars; a render has at most"},
        {"-o out.wav -f -r 384000 -s 86400", "brunavel-render: out.wav: the render would not fit in a WAV file (4 GB)"},
        {"-o x --stems x", "brunavel-render: x: named for both --output and --stems"},
        {"-o stems/instrument-1.wav --stems stems", "brunavel-render: stems/instrument-1.wav: named for both --output and --stems"},
        {"-o a.wav --midi-out ./a.wav", "brunavel-render: a.wav: named for both --output and --midi-out"},
        {"-o a.wav --midi-out b.mid --save-preset b.mid", "brunavel-render: b.mid: named for both --midi-out and --save-preset"},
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

// The piece lasts its bars at the render's tempo plus the tail (still sounding
// here), whatever the sample rate, and the stems add up to the mix.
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
    // Each output fades on its own over the last 10 ms: equal up to rounding there.
    for (size_t k = 0; k < sum.size(); ++k) ASSERT_NEAR(sum[k], mix.samples[k], 1e-6f) << k;
    EXPECT_GT(*std::max_element(mix.samples.begin(), mix.samples.end()), 0.01f);

    ASSERT_EQ(render("-b 3 -t 90 -m 3 -T 0.5 -r 48000 -o mix48.wav").status, 0);
    const host::WavFile::Audio mix48 = load("mix48.wav");
    EXPECT_EQ(mix48.sampleRate, 48000);
    EXPECT_EQ(mix48.bitsPerSample, 16);
    EXPECT_EQ(mix48.frames(), size_t(3 * 3 * 48000 * 60 / 90 + 24000));
}

// FLAC keeps exactly the 24-bit values the WAV writer stores, so a FLAC stem
// decodes to the 24-bit WAV stem of the same render, sample for sample.
TEST_F(RenderTool, FlacStemsEqualTwentyFourBitWavStems) {
    const std::string piece = kAudible + "-b 2 -T 0.5 -S 3 --bits 24 ";
    ASSERT_EQ(render(piece + "--stems wav -o mix.wav").status, 0);
    ASSERT_EQ(render(piece + "--stems flac -o mix.flac").status, 0);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const host::WavFile::Audio wav = load("wav/instrument-" + std::to_string(i) + ".wav");
        EXPECT_EQ(wav.bitsPerSample, 24);
        SF_INFO info{};
        SNDFILE* flac = sf_open((folder + "/flac/instrument-" + std::to_string(i) + ".flac").c_str(), SFM_READ, &info);
        ASSERT_TRUE(flac) << sf_strerror(nullptr);
        EXPECT_EQ(info.format, SF_FORMAT_FLAC | SF_FORMAT_PCM_24);
        EXPECT_EQ(info.channels, 2);
        EXPECT_EQ(info.samplerate, 44100);
        std::vector<float> samples(wav.samples.size() + 2);
        EXPECT_EQ(sf_readf_float(flac, samples.data(), info.frames + 1), sf_count_t(wav.frames()));
        sf_close(flac);
        samples.resize(wav.samples.size());
        EXPECT_EQ(samples, wav.samples);
        if (i == 0) {
            EXPECT_GT(*std::max_element(samples.begin(), samples.end()), 0.01f);
        }
    }
    SF_INFO info{};
    SNDFILE* mix = sf_open((folder + "/mix.flac").c_str(), SFM_READ, &info);
    ASSERT_TRUE(mix);
    EXPECT_EQ(info.frames, sf_count_t(load("mix.wav").frames()));
    sf_close(mix);

    const ToolRun refused = render(piece + "--bits 32f -o float.flac");
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.errors.find("FLAC holds 16- or 24-bit samples"), std::string::npos) << refused.errors;
    EXPECT_FALSE(fs::exists(folder + "/float.flac"));
}

TEST_F(RenderTool, TheSameSeedGivesTheSameFileAndAnotherSeedAnother) {
    const ToolRun first = render(kAudible + "-b 4 -S 11 -o a.wav");
    ASSERT_EQ(first.status, 0) << first.errors;
    ASSERT_EQ(render(kAudible + "-b 4 -S 11 -k 128 -o b.wav").status, 0);
    ASSERT_EQ(render(kAudible + "-b 4 -S 12 -o c.wav").status, 0);
    EXPECT_EQ(bytes("a.wav"), bytes("b.wav"));
    EXPECT_NE(bytes("a.wav"), bytes("c.wav"));
}

// The test setting that caps the SIMD lanes changes nothing one can hear or measure.
TEST_F(RenderTool, EveryLaneWidthRendersTheSameFile) {
    const std::string preset = std::string(BRUNAVEL_BINARY_DIR) + "/presets/ensemble.fxp";
    ASSERT_EQ(render("-p '" + preset + "' -b 2 -S 6 -f -o widest.wav").status, 0);
    for (const char* width : {"16", "8", "4", "1"}) {
        ASSERT_EQ(render("-p '" + preset + "' -b 2 -S 6 -f --lanes " + width + " -o lanes.wav").status, 0);
        EXPECT_EQ(bytes("lanes.wav"), bytes("widest.wav")) << "at most " << width << " lanes";
    }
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

    // Saved as a bank (whatever the letter case of its name), it loads again.
    ASSERT_EQ(render("-p '" + preset + "' -D '0)rangeHi=0.9' -b 1 -S 4 --save-preset s.FXB").status, 0);
    ASSERT_TRUE(host::PresetFile::load(folder + "/s.FXB", host::kBrunavelId, saved, error)) << error;
    EXPECT_EQ(saved.kind, host::PresetFile::Kind::Bank);
    EXPECT_EQ(render("-p s.FXB -b 1 -S 4 -o d.wav").status, 0);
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
        const ToolRun run = render("-p '" + path + "' -b 8 -S 1 -f --stems " + stems);
        ASSERT_EQ(run.status, 0) << preset.name << ": " << run.errors;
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

// Every factory preset peaks at about the same level at every supported rate: the
// filter's cutoff stays the same in Hz and never runs into Nyquist.
// One preset per test, so that a sanitizer build renders them side by side in time.
void RenderTool::expectLevelAtEveryRate(const char* preset) {
    const int rates[] = {8000, 22050, 44100, 48000, 96000};
    const std::string path = std::string(BRUNAVEL_BINARY_DIR) + "/presets/" + preset + ".fxp";
    double lowest = 0.0, highest = -200.0;
    std::string peaks;
    for (int rate : rates) {
        const std::string name = std::to_string(rate) + ".wav";
        ASSERT_EQ(render("-p '" + path + "' -b 4 -T 1 -S 1 -f -r " + std::to_string(rate) + " -o " + name).status, 0);
        float peak = 0.0f;
        for (float x : load(name).samples) peak = std::max(peak, std::fabs(x));
        const double db = 20.0 * std::log10(std::max(peak, 1e-9f));
        lowest = std::min(lowest, db);
        highest = std::max(highest, db);
        peaks += " " + std::to_string(rate) + " Hz: " + std::to_string(db);
    }
    EXPECT_LT(highest - lowest, 6.0) << preset << peaks;
    EXPECT_LT(highest, 0.0) << preset << peaks;
}

TEST_F(RenderTool, AmbientPadsKeepTheirLevelAtEveryRate) { expectLevelAtEveryRate("ambient-pads"); }
TEST_F(RenderTool, PluckArpeggioKeepsItsLevelAtEveryRate) { expectLevelAtEveryRate("pluck-arpeggio"); }
TEST_F(RenderTool, PercussionKeepsItsLevelAtEveryRate) { expectLevelAtEveryRate("percussion"); }
TEST_F(RenderTool, EnsembleKeepsItsLevelAtEveryRate) { expectLevelAtEveryRate("ensemble"); }

// A device named as the output is written to, never replaced.
TEST_F(RenderTool, RendersIntoADevice) {
    const ToolRun run = render("-b 1 -T 0 -q -o /dev/null");
    EXPECT_EQ(run.status, 0) << run.errors;
    struct stat info {};
    ASSERT_EQ(stat("/dev/null", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
}

// A MIDI file without notes still renders, and says why it is silent.
TEST_F(RenderTool, AMidiFileWithoutNotesIsSaidToBeSilent) {
    write("empty.mid", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,
                        'M', 'T', 'r', 'k', 0, 0, 0, 4, 0x60, 0xFF, 0x2F, 0});
    const ToolRun run = render("-q -i empty.mid -b 1 -o a.wav");
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "brunavel-render: warning: empty.mid: has no notes; the piece stays silent\n");
    EXPECT_EQ(files(), (std::vector<std::string>{"a.wav", "empty.mid"}));
}

// At the end no new note starts: the notes sounding release and the reverb rings
// out until the output stays below -90 dBFS, with the tail as the upper bound, and
// the last 10 ms fade to silence.
TEST_F(RenderTool, TheEndRingsOutUntilSilentAndFades) {
    const std::string ambient = "-p '" + std::string(BRUNAVEL_BINARY_DIR) + "/presets/ambient-pads.fxp' ";
    ASSERT_EQ(render(ambient + "-b 2 -S 3 -f -T 20 -o long.wav --midi-out notes.mid").status, 0);
    ASSERT_EQ(render(ambient + "-b 2 -S 3 -f -T 0.5 -o short.wav").status, 0);
    const host::WavFile::Audio full = load("long.wav"), cut = load("short.wav");
    const size_t piece = 2 * 2 * 44100, fade = 441;
    // The reverb rings for seconds, but not for the whole tail.
    EXPECT_GT(full.frames(), piece + 2 * 44100);
    EXPECT_LT(full.frames(), piece + 20 * 44100);
    EXPECT_EQ(cut.frames(), piece + 22050);
    const auto peakOf = [](const host::WavFile::Audio& a, size_t from, size_t to) {
        float peak = 0.0f;
        for (size_t k = 2 * from; k < 2 * to; ++k) peak = std::max(peak, std::fabs(a.samples[k]));
        return peak;
    };
    // Just after the end the voices still sound; the end of a full render is silent.
    EXPECT_GT(peakOf(full, piece, piece + 441), 0.01f);
    EXPECT_LT(peakOf(full, full.frames() - 2 * fade, full.frames()), 3.2e-5f);
    // Cut short by the tail, the last 10 ms fall from full level to exact silence.
    EXPECT_GT(peakOf(cut, cut.frames() - 2 * fade, cut.frames() - fade), 1e-3f);
    EXPECT_EQ(cut.samples[cut.samples.size() - 1], 0.0f);
    EXPECT_LT(peakOf(cut, cut.frames() - 20, cut.frames()), peakOf(cut, cut.frames() - fade, cut.frames() - fade + 20));
    // No note starts after the piece.
    host::MidiFile notes;
    std::string error;
    ASSERT_TRUE(host::MidiFile::load(folder + "/notes.mid", notes, error)) << error;
    for (const host::MidiEvent& e : notes.events) {
        if (e.isNoteOn()) {
            EXPECT_LT(e.seconds, 4.0);
        }
    }
}

// A sample that cannot be loaded is named in one warning per slot, with the reason.
TEST_F(RenderTool, EverySampleThatCannotBeLoadedIsNamed) {
    const std::string pluck = std::string(BRUNAVEL_BINARY_DIR) + "/sound/pluck.wav";
    write("text.wav", {'j', 'u', 's', 't', ' ', 't', 'e', 'x', 't'});
    write("song.ogg", {'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0, 0, 0});
    // The pluck preset's values with instrument 0's slots set here.
    host::PresetFile preset;
    std::string error;
    ASSERT_TRUE(host::PresetFile::load(std::string(BRUNAVEL_BINARY_DIR) + "/presets/pluck-arpeggio.fxp",
                                       host::kBrunavelId, preset, error)) << error;
    SampleSetupRecord slots;
    slots.slots[0] = {pluck, true, 1.0f, 1.0f};
    slots.slots[1] = {folder + "/missing.wav", true, 1.0f, 1.0f};
    slots.slots[2] = {folder + "/text.wav", true, 1.0f, 1.0f};
    slots.slots[3] = {folder + "/song.ogg", true, 1.0f, 1.0f};
    const std::vector<uint8_t> setup = slots.write();
    std::vector<uint8_t> chunk(preset.chunk.begin(), preset.chunk.begin() + 4 + 4 * 563);
    std::vector<uint8_t> rack;
    littleEndian::appendU32(rack, 1);
    littleEndian::appendU32(rack, uint32_t(setup.size()));
    rack.insert(rack.end(), setup.begin(), setup.end());
    littleEndian::appendU32(chunk, uint32_t(rack.size()));
    chunk.insert(chunk.end(), rack.begin(), rack.end());
    preset.chunk = chunk;
    write("slots.fxp", preset.serialize());

    const ToolRun run = render("-q -p slots.fxp -b 1 -T 0 -o a.wav");
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors,
              "brunavel-render: warning: instrument 0, sample slot 1: " + folder +
                  "/missing.wav: not found (nor as " + BRUNAVEL_BINARY_DIR + "/sound/missing.wav)\n"
                  "brunavel-render: warning: instrument 0, sample slot 2: " + folder +
                  "/text.wav: unsupported format (not a sound file)\n"
                  "brunavel-render: warning: instrument 0, sample slot 3: " + folder +
                  "/song.ogg: could not be decoded (Ogg)\n");
}
