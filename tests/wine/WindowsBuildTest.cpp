// The Windows builds checked from Linux. The 64-bit renderer and plug-in run under
// Wine: the factory presets render the same notes as here and stems within 60 dB of
// this build's (the maths libraries differ in their last bits), every SIMD width
// renders the same file, and program and bank files cross between the systems
// unchanged. The 32-bit DLL cannot run on these machines, so its file is checked:
// its kind, its exports, its imports and its entry's calling convention.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>

#include "common/StemRender.h"

namespace fs = std::filesystem;

namespace {

const std::string kLinux = BRUNAVEL_BINARY_DIR;
const std::string kWin64 = BRUNAVEL_WIN64_BUILD;
const std::string kWin32 = BRUNAVEL_WIN32_BUILD;
constexpr double kToleranceDb = 60.0;

std::string quoted(const std::string& text) { return "'" + text + "'"; }

// Wine sees this machine's files on drive Z:.
std::string onDriveZ(const std::string& path) { return "Z:" + path; }

std::string linuxRenderer() { return quoted(kLinux + "/brunavel-render"); }

std::string windowsRenderer() {
    return quoted(std::string(BRUNAVEL_SOURCE_DIR) + "/tests/wine/wine-run.sh") + " " +
           quoted(kWin64 + "/wineprefix") + " " + quoted(kWin64 + "/brunavel-render.exe");
}

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string run(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
        char buffer[4096];
        for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, got);
        const int status = pclose(pipe);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command << "\n" << output;
    }
    return output;
}

class WindowsBuild : public ::testing::Test {
protected:
    void SetUp() override {
        if (kWin64.empty()) GTEST_SKIP() << "no 64-bit Windows build given (BRUNAVEL_WIN64_BUILD)";
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '-');
        folder = ::testing::TempDir() + "windows-" + name;
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override {
        if (!folder.empty()) fs::remove_all(folder);
    }

    std::string folder;
};

struct Program {
    const char* preset;  // below a build folder
    double tempo;
    int bars;
};

void PrintTo(const Program& program, std::ostream* out) { *out << program.preset; }

const Program kFactoryPresets[] = {
    {"presets/ambient-pads.fxp", 60, 2},
    {"presets/pluck-arpeggio.fxp", 100, 3},
    {"presets/percussion.fxp", 110, 3},
    {"presets/ensemble.fxp", 92, 3},
};

std::string pieceOf(const Program& program, const std::string& buildFolder, bool windows) {
    const std::string preset = buildFolder + "/" + program.preset;
    return " -p " + quoted(windows ? onDriveZ(preset) : preset) + " -t " + std::to_string(program.tempo) + " -b " +
           std::to_string(program.bars) + " -T 1 -S 5 -f";
}

class FactoryPresetOnWindows : public WindowsBuild, public ::testing::WithParamInterface<Program> {};

TEST_P(FactoryPresetOnWindows, PlaysTheSameNotesAndSoundsAlike) {
    const std::string linuxMidi = folder + "/linux.mid", windowsMidi = folder + "/windows.mid";
    const StemRender here =
        renderStems(linuxRenderer() + pieceOf(GetParam(), kLinux, false) + " --midi-out " + quoted(linuxMidi), folder,
                    "linux");
    // Wine hands the renderer Windows paths; it writes below them as below any others.
    const StemRender there = renderStems(windowsRenderer() + pieceOf(GetParam(), kWin64, true) + " --midi-out " +
                                             quoted(onDriveZ(windowsMidi)),
                                         folder, "windows");
    const std::string played = readBytes(linuxMidi);
    EXPECT_FALSE(played.empty());
    EXPECT_EQ(readBytes(windowsMidi), played) << "the notes sent differ";
    const double margin = expectStemsMatch(here, there, kToleranceDb);
    RecordProperty("closest_stem_db", std::isinf(margin) ? "identical" : std::to_string(margin));
    std::printf("%s: the Windows stems lie %.1f dB or more below the Linux stems' level\n", GetParam().preset, margin);
}

INSTANTIATE_TEST_SUITE_P(Presets, FactoryPresetOnWindows, ::testing::ValuesIn(kFactoryPresets),
                         [](const auto& info) {
                             std::string name = fs::path(info.param.preset).stem().string();
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

// The stress program keeps every voice busy: every lane kernel runs.
TEST_F(WindowsBuild, EverySimdWidthRendersTheSameFile) {
    const Program stress{"test-programs/stress.fxp", 140, 2};
    const std::string piece = pieceOf(stress, kLinux, true);
    std::string first;
    for (const int width : {16, 8, 4, 1}) {
        const std::string output = folder + "/lanes-" + std::to_string(width) + ".wav";
        run(windowsRenderer() + piece + " --lanes " + std::to_string(width) + " -o " + quoted(onDriveZ(output)));
        const std::string audio = readBytes(output);
        ASSERT_GT(audio.size(), 44u) << width;
        if (first.empty()) first = audio;
        EXPECT_TRUE(audio == first) << "at most " << width << " lanes the render differs from the widest";
    }
}

// Both systems write the same program and bank files, and each reads the other's
// exactly as it reads its own: what it saves again is the same on both. The factory
// presets name their samples by base name, found beside each plug-in.
TEST_F(WindowsBuild, ProgramAndBankFilesCrossBetweenSystemsUnchanged) {
    const std::string factory = kLinux + "/presets/ensemble.fxp";
    const auto save = [&](bool windows, const std::string& from, const std::string& to) {
        const std::string in = folder + "/" + from, out = folder + "/" + to;
        run((windows ? windowsRenderer() : linuxRenderer()) + " -q -b 1 -S 2 -p " +
            quoted(windows ? onDriveZ(from.empty() ? factory : in) : (from.empty() ? factory : in)) +
            " --save-preset " + quoted(windows ? onDriveZ(out) : out));
        return readBytes(out);
    };
    for (const std::string kind : {".fxp", ".fxb"}) {
        const std::string fromLinux = save(false, "", "linux" + kind);
        EXPECT_GT(fromLinux.size(), 60u) << kind;
        EXPECT_TRUE(save(true, "", "windows" + kind) == fromLinux) << kind << ": the systems save different files";
        for (const std::string written : {"linux", "windows"}) {
            const std::string file = written + kind;
            EXPECT_TRUE(save(true, file, "windows-from-" + file) == save(false, file, "linux-from-" + file))
                << kind << " written on " << written << ": read differently by the two systems";
        }
    }
}

// The DLL a user copies: the two entry points under their plain names, and no import
// from a library that Windows does not have (the compiler's runtime is inside).
struct Architecture {
    const char* name;
    const std::string* folder;
    const char* objdump;
    const char* format;  // as objdump names it
};

void PrintTo(const Architecture& a, std::ostream* out) { *out << a.name; }

class WindowsDll : public ::testing::TestWithParam<Architecture> {};

TEST_P(WindowsDll, ExportsBothEntriesAndImportsOnlySystemLibraries) {
    const Architecture& arch = GetParam();
    if (arch.folder->empty()) GTEST_SKIP() << "no " << arch.name << " Windows build given";
    const std::string dll = quoted(*arch.folder + "/brunavel.dll");
    EXPECT_NE(run(std::string(arch.objdump) + " -f " + dll).find(std::string("file format ") + arch.format),
              std::string::npos);
    const std::string headers = run(std::string(arch.objdump) + " -p " + dll);
    std::set<std::string> exports, imports;
    const std::regex exportLine(R"(\s*\[\s*\d+\]\s+(\S+)\s*)"), importLine(R"(\s*DLL Name: (\S+)\s*)");
    std::istringstream lines(headers);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (std::regex_match(line, match, exportLine)) exports.insert(match[1]);
        if (std::regex_match(line, match, importLine)) {
            std::string name = match[1];
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
            imports.insert(name);
        }
    }
    EXPECT_EQ(exports, (std::set<std::string>{"VSTPluginMain", "main"}));
    const std::set<std::string> system = {"kernel32.dll", "user32.dll", "gdi32.dll",   "gdiplus.dll",
                                          "comdlg32.dll", "shell32.dll", "ole32.dll", "msvcrt.dll",
                                          "advapi32.dll", "shlwapi.dll"};
    for (const std::string& name : imports) EXPECT_TRUE(system.count(name)) << arch.name << " imports " << name;
    EXPECT_TRUE(imports.count("kernel32.dll"));
}

// GCC for Windows spills 32- and 64-byte vectors to a stack it aligns to 16 bytes at
// most: an aligned move there faults. The build has the assembler write every aligned
// vector move as an unaligned one, so no such move may be left in the AVX2 and
// AVX-512 code (VEX and EVEX arithmetic takes unaligned memory as it is).
TEST_P(WindowsDll, HasNoAlignedWideVectorMoveThatCouldFaultOnTheStack) {
    const Architecture& arch = GetParam();
    if (arch.folder->empty()) GTEST_SKIP() << "no " << arch.name << " Windows build given";
    const std::string code = run(std::string(arch.objdump) + " -d --no-show-raw-insn " + quoted(*arch.folder + "/brunavel.dll"));
    const std::regex aligned(R"(\bvmov(aps|apd|dqa|dqa32|dqa64|ntps|ntpd|ntdq)\s[^\n]*%[yz]mm)");
    std::smatch found;
    EXPECT_FALSE(std::regex_search(code, found, aligned)) << found.str();
    EXPECT_NE(code.find("%ymm"), std::string::npos) << "the AVX2 code should be in the DLL";
}

INSTANTIATE_TEST_SUITE_P(Architectures, WindowsDll,
                         ::testing::Values(Architecture{"x64", &kWin64, "x86_64-w64-mingw32-objdump", "pei-x86-64"},
                                           Architecture{"x86", &kWin32, "i686-w64-mingw32-objdump", "pei-i386"}),
                         [](const auto& info) { return std::string(info.param.name); });

// 32-bit hosts call the entry point with the C convention: the caller pops the
// argument, so the entry returns with a plain ret, where a callee-pops convention
// would return with "ret $4".
TEST(Windows32Dll, EntryPointReturnsWithThePlainRetOfTheCConvention) {
    if (kWin32.empty()) GTEST_SKIP() << "no 32-bit Windows build given (BRUNAVEL_WIN32_BUILD)";
    const std::string code =
        run("i686-w64-mingw32-objdump -d --no-show-raw-insn --disassemble=_VSTPluginMain " + quoted(kWin32 + "/brunavel.dll"));
    ASSERT_NE(code.find("<_VSTPluginMain>:"), std::string::npos) << code;
    const std::regex ret(R"(\bret\w*\s*(\$\S+)?)");
    int returns = 0;
    for (std::sregex_iterator it(code.begin(), code.end(), ret), end; it != end; ++it, ++returns)
        EXPECT_FALSE((*it)[1].matched) << "the entry pops its own arguments: " << it->str();
    EXPECT_GT(returns, 0) << code;
}

// Both Windows builds compile the same sources (the 64-bit one adds its tests).
TEST(Windows32Dll, IsBuiltFromTheSameSourcesAsThe64BitOne) {
    if (kWin32.empty() || kWin64.empty()) GTEST_SKIP() << "both Windows builds are needed";
    const auto sources = [](const std::string& buildFolder) {
        std::set<std::string> files;
        const std::string commands = readBytes(buildFolder + "/compile_commands.json");
        const std::regex file(R"re("file": "([^"]+)")re");
        for (std::sregex_iterator it(commands.begin(), commands.end(), file), end; it != end; ++it) {
            const std::string path = (*it)[1];
            if (path.find("/tests/") == std::string::npos && path.find("googletest") == std::string::npos)
                files.insert(path);
        }
        return files;
    };
    const std::set<std::string> wide = sources(kWin64);
    EXPECT_GT(wide.size(), 50u);
    EXPECT_EQ(sources(kWin32), wide);
}

}  // namespace
