// The file dialog as a separate program, scripted through BRUNAVEL_FILE_DIALOG:
// what is delivered, what is refused, and that a dialog never hangs its caller.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <optional>
#include <thread>

#include "platform/gui/CFileSelector.h"
#include "platform/gui/linux/DialogCommand.h"

using gui::CFileSelector;
using gui::FileSelectRequest;
namespace fs = std::filesystem;

namespace {

struct Dialog : ::testing::Test {
    // The process id keeps test programs that run at the same time out of each other's folder.
    fs::path folder = fs::temp_directory_path() / ("gui-dialog-" + std::to_string(getpid()));
    fs::path sample;
    FileSelectRequest request{"Sample for Instrument 1, Sampler 2", {{"WAVES", {"wav"}}}, "", 999};

    // The file must exist, because an opened path that does not exist is refused. The blank in its
    // name checks that the path is not split on its way back. Its contents do not matter here.
    void SetUp() override {
        fs::create_directories(folder);
        sample = folder / "my sample.wav";
        std::ofstream(sample) << "RIFF";
    }
    // The environment belongs to the whole process, so the variable is removed to keep it from
    // reaching later tests.
    void TearDown() override {
        unsetenv("BRUNAVEL_FILE_DIALOG");
        fs::remove_all(folder);
    }
    // A dialog program that runs body as a shell script.
    void script(const std::string& body) {
        const fs::path path = folder / "dialog.sh";
        // The temporary stream is closed at the end of this statement, so the script is completely
        // written before anything can start it.
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        fs::permissions(path, fs::perms::owner_all);
        // The last argument allows overwriting, which the tests that install several scripts in
        // turn depend on.
        setenv("BRUNAVEL_FILE_DIALOG", path.c_str(), 1);
    }
    // Polls until the dialog ends; nothing when it does not end within two seconds.
    static std::optional<std::string> result(CFileSelector& selector) {
        // 400 rounds of 5 ms make the two seconds. The loop also ends as soon as the dialog
        // finishes without a path, so an empty result can mean either refusal or timeout; callers
        // tell them apart by checking isRunning afterwards.
        for (int i = 0; i < 400 && selector.isRunning(); ++i) {
            if (auto path = selector.poll()) return path;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return std::nullopt;
    }
    // Signal 0 delivers nothing and just tests whether the process exists. A zombie still exists
    // for kill, so this holds only once the parent has collected it.
    static bool reaped(pid_t pid) { return kill(pid, 0) == -1 && errno == ESRCH; }
    // Gone, or a zombie waiting for whoever adopted it.
    static bool ended(pid_t pid) {
        // The first three fields of this file are the id, the name in brackets and the state.
        // Reading by blanks works as long as the name has none, as with sleep. A file that cannot
        // be read means the process is gone.
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string pidText, name, state;
        return !(stat >> pidText >> name >> state) || state == "Z";
    }
    // Returns 0 when the script has not written its id yet, so a caller must check before passing
    // the result to kill, where 0 would mean the whole process group.
    pid_t scriptPid() {
        std::ifstream in(folder / "pid");
        pid_t pid = 0;
        in >> pid;
        return pid;
    }
};

TEST_F(Dialog, ChosenPathIsDeliveredWithTheArgumentsGiven) {
    // The script writes its arguments to a file, one per line, and then answers as a dialog does,
    // with the path on standard output. The single quotes protect the blank in the path.
    script("printf '%s\\n' \"$@\" > '" + (folder / "args").string() + "'\necho '" + sample.string() + "'");
    CFileSelector selector;
    ASSERT_TRUE(selector.run(request));
    // The newline that echo adds must be gone from the delivered path.
    EXPECT_EQ(result(selector), sample.string());
    EXPECT_FALSE(selector.isRunning());
    std::ifstream args(folder / "args");
    std::string all((std::istreambuf_iterator<char>(args)), {});
    // A program that is neither zenity nor kdialog by name gets zenity's arguments. The filter for
    // all files is not in the request; it is added.
    EXPECT_EQ(all, "--file-selection\n--title=Sample for Instrument 1, Sampler 2\n"
                   "--file-filter=WAVES | *.wav *.WAV\n--file-filter=All files | *\n");
}

// Saving: a new name in a folder that exists is delivered; a folder that does
// not exist, or an existing folder as the name, is not.
TEST_F(Dialog, SaveDialogDeliversANewFileInAnExistingFolder) {
    request.save = true;
    const std::string args = (folder / "args").string();
    // An existing file is delivered as well: the question about overwriting is left to the dialog,
    // through --confirm-overwrite.
    const struct {
        std::string path;
        bool delivered;
    } cases[] = {
        {(folder / "new take.fxp").string(), true},
        {sample.string(), true},
        {(folder / "missing" / "new.fxp").string(), false},
        {folder.string() + "/", false},
    };
    for (const auto& c : cases) {
        script("printf '%s\\n' \"$@\" > '" + args + "'\necho '" + c.path + "'");
        CFileSelector selector;
        ASSERT_TRUE(selector.run(request));
        EXPECT_EQ(result(selector), c.delivered ? std::optional(c.path) : std::nullopt) << c.path;
    }
    std::ifstream in(args);
    const std::string all((std::istreambuf_iterator<char>(in)), {});
    // rfind with position 0 can match only at the very start, so this tests for a prefix. The file
    // holds the arguments of the last case, because each script overwrites it.
    EXPECT_EQ(all.rfind("--file-selection\n--save\n--confirm-overwrite\n", 0), 0u) << all;
}

TEST_F(Dialog, TheDialogInheritsNoOtherDescriptors) {
    // A descriptor of the host's that is not close-on-exec.
    const int inherited = dup2(0, 200);
    // dup2 returns the requested number on success, and the copy it makes does not carry the
    // close-on-exec flag.
    ASSERT_EQ(inherited, 200);
    // /proc/self is the ls process, a child of the dialog, so the list shows what was passed down
    // to it.
    script("ls /proc/self/fd > '" + (folder / "fds").string() + "'\necho '" + sample.string() + "'");
    CFileSelector selector;
    ASSERT_TRUE(selector.run(request));
    EXPECT_EQ(result(selector), sample.string());
    close(inherited);
    std::ifstream in(folder / "fds");
    std::vector<int> fds;
    for (int fd; in >> fd;) fds.push_back(fd);
    // The shell's own 0, 1, 2 and the one ls reads its folder with.
    EXPECT_LE(fds.size(), 4u);
    // Names the leaked descriptor directly, whereas the limit of four would catch others as well.
    EXPECT_EQ(std::count(fds.begin(), fds.end(), inherited), 0);
}

TEST_F(Dialog, CancelledFailedOrGarbageGivesNothing) {
    const std::string longPath = "/" + std::string(1200, 'a');
    // Covers a bad exit status even with a valid path printed, output that is not an absolute
    // path, a path that does not exist, a folder, two lines, a path that is too long, a flood of
    // output, and death by a signal. The 100000 bytes exceed the usual 64 KiB of a Linux pipe, so
    // the dialog can finish only if its output is read or the pipe is closed. The literals are
    // wrapped in std::string because all elements of the list must have one type.
    for (const std::string& body : {
             std::string("exit 1"),
             "echo '" + sample.string() + "'; exit 1",
             std::string("echo 'not a path'"),
             std::string("echo 'relative/path.wav'"),
             "echo '" + (folder / "missing.wav").string() + "'",
             "echo '" + folder.string() + "'",
             "printf '%s\\n%s\\n' '" + sample.string() + "' '" + sample.string() + "'",
             "echo '" + longPath + "'",
             std::string("head -c 100000 /dev/zero"),
             std::string("kill -9 $$"),
         }) {
        script(body);
        CFileSelector selector;
        // Starting succeeds in all these cases; the failure shows only later, through polling.
        ASSERT_TRUE(selector.run(request)) << body;
        EXPECT_FALSE(result(selector)) << body;
        // Proves that the empty result came from a dialog that ended and not from the two-second
        // limit.
        EXPECT_FALSE(selector.isRunning()) << body;
    }
}

TEST_F(Dialog, PathLongerThanTheBufferIsRefusedNotCut) {
    request.maxPathLength = sample.string().size() - 1;
    script("echo '" + sample.string() + "'");
    CFileSelector selector;
    ASSERT_TRUE(selector.run(request));
    EXPECT_FALSE(result(selector));
    // Exactly the path's length is enough, so the limit counts characters without a terminator.
    // The same selector is used again, which shows that a refusal leaves it ready for another run.
    request.maxPathLength = sample.string().size();
    ASSERT_TRUE(selector.run(request));
    EXPECT_EQ(result(selector), sample.string());
}

TEST_F(Dialog, ADialogThatNeverEndsIsPolledAndEndedOnClose) {
    const std::string childFile = (folder / "child").string();
    // The first script waits for a child of its own; the second ignores SIGTERM, so asking
    // politely is not enough to end it.
    for (const std::string& body : {"sleep 60 & echo $! > '" + childFile + "'; wait",
                                    std::string("trap '' TERM; while :; do sleep 1; done")}) {
        // Just the first script writes this file. Left in place, it would make the second round
        // check the first round's child.
        fs::remove(childFile);
        script("echo $$ > '" + (folder / "pid").string() + "'\n" + body);
        CFileSelector selector;
        ASSERT_TRUE(selector.run(request));
        EXPECT_FALSE(selector.run(request)) << "one dialog at a time";
        // About 100 ms of polling, which also gives the script time to write its process id.
        for (int i = 0; i < 20; ++i) {
            EXPECT_FALSE(selector.poll());
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_TRUE(selector.isRunning()) << body;
        const pid_t pid = scriptPid();
        ASSERT_GT(pid, 0);
        selector.cancel();
        EXPECT_FALSE(selector.isRunning());
        // Checked without waiting, so cancel must have collected the process before it returned.
        EXPECT_TRUE(reaped(pid)) << body;
        // What the dialog started ends with it.
        std::ifstream in(childFile);
        pid_t child = 0;
        // False for the second script, which leaves no file to read.
        if (in >> child) {
            // Waits up to a second, because this process is not the child's parent and cannot
            // collect it; its end may show a little after cancel returns.
            for (int i = 0; i < 200 && !ended(child); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            EXPECT_TRUE(ended(child)) << body;
        }
    }
}

TEST_F(Dialog, NoDialogProgramMeansNoDialog) {
    setenv("BRUNAVEL_FILE_DIALOG", (folder / "no-such-dialog").c_str(), 1);
    CFileSelector selector;
    // Must be false even where zenity or kdialog is installed: a program named in the variable is
    // not replaced by another one.
    EXPECT_FALSE(selector.run(request));
    unsetenv("BRUNAVEL_FILE_DIALOG");
    // Copied into a string, because the pointer from getenv may become invalid once setenv changes
    // the variable.
    const std::string path = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", folder.c_str(), 1);  // neither zenity nor kdialog here
    EXPECT_FALSE(selector.run(request));
    setenv("PATH", path.c_str(), 1);
    EXPECT_FALSE(selector.isRunning());
}

TEST(DialogCommand, ZenityAndKdialogArguments) {
    const FileSelectRequest request{"Load", {{"Sample files", {"wav", "flac"}}}, "/home/me/samples", 999};
    // The program's file name selects the style. Zenity gets one option per filter, with the
    // extensions in both cases, and a slash after the start folder so that it is not read as a
    // file name. Kdialog gets folder and filters by position, with the filters in a single
    // argument split by a newline.
    EXPECT_EQ(gui::dialogCommand("/usr/bin/zenity", request),
              (std::vector<std::string>{"/usr/bin/zenity", "--file-selection", "--title=Load",
                                        "--file-filter=Sample files | *.wav *.WAV *.flac *.FLAC",
                                        "--file-filter=All files | *", "--filename=/home/me/samples/"}));
    EXPECT_EQ(gui::dialogCommand("/usr/bin/kdialog", request),
              (std::vector<std::string>{"/usr/bin/kdialog", "--getopenfilename", "--title", "Load", "/home/me/samples",
                                        "Sample files (*.wav *.flac)\nAll files (*)"}));
}

}  // namespace
