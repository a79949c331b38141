/*
 * Keeps one Xvfb alive for the whole test program and gives the tests their means to run tools,
 * idle an editor and list windows. The environment object puts the server's name into DISPLAY
 * before the first test, and programs started by runTool inherit it through environ. allWindows
 * builds on runTool and reads what xwininfo prints.
 */
#include "XServer.h"

#include "common/Xvfb.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <thread>

extern char** environ;

namespace xtest {
namespace {

class XvfbEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        server = std::make_unique<Xvfb>();
        ASSERT_FALSE(server->display().empty()) << server->error();
        setenv("DISPLAY", server->display().c_str(), 1);
    }
    void TearDown() override { server.reset(); }

private:
    std::unique_ptr<Xvfb> server;
};

// Registered during static initialisation, so it is known before the tests start. GoogleTest takes
// ownership, hence the bare new.
[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);

}  // namespace

// Answers -1 when the pipe or the start fails or a signal ended the program; real exit statuses
// are never negative. Only standard output is captured, while standard error stays that of the
// test.
int runTool(const std::vector<std::string>& args, std::string* output) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end must go before reading starts: while it is open, read
    // never reports the end of the output.
    close(fds[1]);
    std::string text;
    char buffer[4096];
    // Emptied before waitpid, because a program that fills the pipe blocks until someone reads and
    // would never exit.
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
    close(fds[0]);
    if (failed) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    if (output) *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool idleUntil(const std::function<void()>& idle, const std::function<bool()>& done,
               std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    // done is asked before the first idle and once more after the loop, so a condition met by the
    // very last idle still counts.
    while (!done() && std::chrono::steady_clock::now() < end) {
        idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

void idleFor(const std::function<void()>& idle, std::chrono::milliseconds time) {
    idleUntil(idle, [] { return false; }, time);
}

std::vector<std::string> allWindows() {
    std::string tree;
    runTool({"xwininfo", "-root", "-tree"}, &tree);
    std::vector<std::string> ids;
    std::istringstream lines(tree);
    for (std::string line; std::getline(lines, line);) {
        // A line such as "0x200003 "host": ..." yields 0x200003. Ids keep the printed order, so
        // comparing two lists compares their order as well.
        const auto at = line.find("0x");
        if (at != std::string::npos && line.find("child") == std::string::npos)
            ids.push_back(line.substr(at, line.find_first_of(" \t", at) - at));
    }
    return ids;
}

}  // namespace xtest
