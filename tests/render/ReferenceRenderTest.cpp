// Today's renders against the reference renderer built from a pinned commit: the
// four factory presets and a stress program that keeps all 96 voices busy, at
// 44100 and 48000 Hz. Each instrument's stem must match the reference's within
// 90 dB of its level, and every instrument must play the same number of notes.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>

#include "host/WavFile.h"

namespace fs = std::filesystem;

namespace {

const std::string kBuild = BRUNAVEL_BINARY_DIR;
const std::string kReference = BRUNAVEL_REFERENCE_RENDERER;
constexpr double kToleranceDb = 90.0;

struct Program {
    const char* file;  // below the build folder
    double tempo;
    int bars;
};

void PrintTo(const Program& program, std::ostream* out) { *out << program.file; }

struct Render {
    std::vector<int> notes;                    // per instrument
    std::vector<host::WavFile::Audio> stems;  // per instrument
};

class ReferenceRender : public ::testing::TestWithParam<std::tuple<Program, int>> {
protected:
    void SetUp() override {
        if (kReference.empty()) GTEST_SKIP() << "no reference renderer: the pinned commit is not in this checkout";
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name)
            if (c == '/') c = '-';
        folder = ::testing::TempDir() + "reference-" + name;
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override {
        if (!folder.empty()) fs::remove_all(folder);
    }

    Render render(const std::string& tool, const std::string& label) const {
        const auto& [program, rate] = GetParam();
        const std::string stems = folder + "/" + label, summary = stems + ".txt";
        const std::string arguments = " -p '" + kBuild + "/" + program.file + "' -t " + std::to_string(program.tempo) +
                                      " -b " + std::to_string(program.bars) + " -T 1 -S 3 -r " + std::to_string(rate) +
                                      " -f --stems '" + stems + "' > '" + summary + "'";
        const int status = std::system(("'" + tool + "'" + arguments).c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << tool << arguments;

        Render out;
        std::ifstream lines(summary);
        const std::regex noteLine(R"(instrument (\d): (\d+) notes.*)");
        for (std::string line; std::getline(lines, line);) {
            std::smatch match;
            if (std::regex_match(line, match, noteLine)) out.notes.push_back(std::stoi(match[2]));
        }
        for (int i = 0; i < 4; ++i) {
            host::WavFile::Audio stem;
            std::string error;
            const std::string path = stems + "/instrument-" + std::to_string(i) + ".wav";
            EXPECT_TRUE(host::WavFile::load(path, stem, error)) << path << ": " << error;
            out.stems.push_back(std::move(stem));
        }
        return out;
    }

    std::string folder;
};

TEST_P(ReferenceRender, MatchesTheReferenceWithin90dB) {
    const Render reference = render(kReference, "reference");
    const Render now = render(kBuild + "/brunavel-render", "now");
    ASSERT_EQ(now.notes.size(), 4u);
    EXPECT_EQ(now.notes, reference.notes);
    int notes = 0;
    for (int n : reference.notes) notes += n;
    EXPECT_GT(notes, 0) << "the render must play something to pin it";

    for (int i = 0; i < 4; ++i) {
        const auto& want = reference.stems[size_t(i)].samples;
        const auto& got = now.stems[size_t(i)].samples;
        ASSERT_EQ(got.size(), want.size()) << "instrument " << i;
        double signal = 0.0, difference = 0.0;
        for (size_t k = 0; k < want.size(); ++k) {
            signal += double(want[k]) * want[k];
            difference += (double(got[k]) - want[k]) * (double(got[k]) - want[k]);
        }
        if (signal == 0.0) {
            EXPECT_EQ(difference, 0.0) << "instrument " << i << " should stay silent";
            continue;
        }
        const double below = difference == 0.0 ? INFINITY : 10.0 * std::log10(signal / difference);
        EXPECT_GE(below, kToleranceDb) << "instrument " << i << ": the difference is only " << below
                                       << " dB below the reference";
    }
}

const Program kPrograms[] = {
    {"presets/ambient-pads.fxp", 60, 2}, {"presets/pluck-arpeggio.fxp", 100, 3}, {"presets/percussion.fxp", 110, 3},
    {"presets/ensemble.fxp", 92, 3},     {"test-programs/stress.fxp", 140, 2},
};

INSTANTIATE_TEST_SUITE_P(
    Programs, ReferenceRender, ::testing::Combine(::testing::ValuesIn(kPrograms), ::testing::Values(44100, 48000)),
    [](const auto& info) {
        std::string name = fs::path(std::get<0>(info.param).file).stem().string();
        name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
        return name + "_" + std::to_string(std::get<1>(info.param));
    });

}  // namespace
