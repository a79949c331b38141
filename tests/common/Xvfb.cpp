/*
 * Starts an Xvfb child process and learns its display number through a pipe. The constructor
 * blocks until the server has written a line or closed its end, and the destructor terminates and
 * reaps the child.
 */
#include "common/Xvfb.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

Xvfb::Xvfb() {
    int fds[2];
    if (pipe(fds) != 0) {
        error_ = "no pipe for Xvfb";
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // -displayfd: the server picks a free display number and writes it to fd 3;
    // -noreset: it stays up between the clients of one test.
    const char* argv[] = {"Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset",
                          nullptr};
    const int failed = posix_spawnp(&server_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end must go, or the read below would not see end of file when
    // the server exits early.
    close(fds[1]);
    if (failed) {
        server_ = -1;
        close(fds[0]);
        error_ = "Xvfb is not installed (apt-get install xvfb)";
        return;
    }
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty())
        error_ = "Xvfb did not start";
    else
        display_ = ":" + number;
}

Xvfb::~Xvfb() {
    // kill with 0 or -1 would signal a whole set of processes, so only a real child's pid gets
    // past this.
    if (server_ <= 0) return;
    kill(server_, SIGTERM);
    waitpid(server_, nullptr, 0);
}
