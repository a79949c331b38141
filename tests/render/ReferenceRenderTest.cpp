// Today's renders against the reference renderer built from a pinned commit: the
// four factory presets and a stress program that keeps all 96 voices busy, at
// 44100 and 48000 Hz. Each instrument's stem must match the reference's within
// 90 dB of its level, and every instrument must play the same number of notes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "common/StemRender.h"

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

    StemRender render(const std::string& tool, const std::string& label) const {
        const auto& [program, rate] = GetParam();
        return renderStems("'" + tool + "' -p '" + kBuild + "/" + program.file + "' -t " + std::to_string(program.tempo) +
                               " -b " + std::to_string(program.bars) + " -T 1 -S 3 -r " + std::to_string(rate) + " -f",
                           folder, label);
    }

    std::string folder;
};

TEST_P(ReferenceRender, MatchesTheReferenceWithin90dB) {
    expectStemsMatch(render(kReference, "reference"), render(kBuild + "/brunavel-render", "now"), kToleranceDb);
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
