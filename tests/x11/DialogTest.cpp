// The file dialog run from an open editor: the choice arrives at a later idle, the
// host's idle never waits for it, and closing the editor ends it.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "DropSource.h"
#include "TestEditor.h"
#include "XServer.h"

using namespace xtest;
namespace fs = std::filesystem;

namespace {

struct EditorDialog : ::testing::Test {
    TestEditor editor;
    // The process id keeps test processes that run at the same time out of each other's folders.
    fs::path folder = fs::temp_directory_path() / ("gui-editor-dialog-" + std::to_string(getpid()));
    fs::path sample;
    gui::FileSelectRequest request{"Sample for Instrument 1, Sampler 1", {{"WAVES", {"wav"}}}, "", 999};

    void SetUp() override {
        fs::create_directories(folder);
        sample = folder / "snare.wav";
        std::ofstream(sample) << "RIFF";
        ASSERT_TRUE(editor.openInHost());
    }
    // The variable belongs to the whole process, so it is cleared here or later tests would
    // inherit this test's script.
    void TearDown() override {
        editor.closeHost();
        unsetenv("BRUNAVEL_FILE_DIALOG");
        fs::remove_all(folder);
    }
    // Writes a shell script that stores its own process id in the pid file before it runs body,
    // then names it as the dialog program. Call it before runFileSelector. A path echoed by body
    // is the chosen file.
    void script(const std::string& body) {
        const fs::path path = folder / "dialog.sh";
        std::ofstream(path) << "#!/bin/sh\necho $$ > '" << (folder / "pid").string() << "'\n" << body << "\n";
        fs::permissions(path, fs::perms::owner_all);
        setenv("BRUNAVEL_FILE_DIALOG", path.c_str(), 1);
    }
};

TEST_F(EditorDialog, ChosenFileArrivesAtALaterIdle) {
    // The delay leaves time for the first idle below to run while the script is still sleeping,
    // which is how the test sees that idle does not wait.
    script("sleep 0.2; echo '" + sample.string() + "'");
    std::vector<std::string> chosen;
    ASSERT_TRUE(editor.runFileSelector(request, [&](const std::string& path) { chosen.push_back(path); }));
    EXPECT_FALSE(editor.runFileSelector(request, [&](const std::string&) {})) << "one dialog at a time";
    editor.idle();
    EXPECT_TRUE(chosen.empty());
    ASSERT_TRUE(idleUntil([&] { editor.idle(); }, [&] { return !chosen.empty(); }));
    EXPECT_EQ(chosen, std::vector<std::string>{sample.string()});
    // Done: another dialog may start.
    EXPECT_TRUE(editor.runFileSelector(request, [&](const std::string& path) { chosen.push_back(path); }));
}

TEST_F(EditorDialog, ClosingTheEditorEndsADialogThatNeverReturns) {
    // The script ignores SIGTERM and loops forever, so a polite request to stop cannot end it.
    script("trap '' TERM; while :; do sleep 1; done");
    bool called = false;
    ASSERT_TRUE(editor.runFileSelector(request, [&](const std::string&) { called = true; }));
    // Gives the script time to start and write its pid file.
    idleFor([&] { editor.idle(); }, std::chrono::milliseconds(100));
    std::ifstream in(folder / "pid");
    pid_t pid = 0;
    in >> pid;
    // A pid of 0 would make the kill below address the test's own process group.
    ASSERT_GT(pid, 0);
    editor.close();
    // Signal 0 only asks whether the process exists. ESRCH means it has ended and been reaped too,
    // since a zombie would still be found.
    EXPECT_TRUE(kill(pid, 0) == -1 && errno == ESRCH);
    EXPECT_FALSE(called);
}

TEST_F(EditorDialog, WithoutADialogProgramDropsStillWork) {
    setenv("BRUNAVEL_FILE_DIALOG", (folder / "none").c_str(), 1);
    EXPECT_FALSE(editor.runFileSelector(request, [](const std::string&) {}));
    DropSource source;
    const auto result = source.drop(editor.host()->id(), true, kHostX + 200, kHostY + 200,
                                    "file://" + sample.string() + "\r\n", [&] { editor.idle(); });
    EXPECT_TRUE(result.success);
    EXPECT_EQ(editor.drops.size(), 1u);
}

}  // namespace
