/*
 * Runs jackd and brunavel-play as child processes for the tests. Both go through one fork-and-exec
 * helper that sets output, environment and working folder in the child alone, so the test process
 * keeps its own. The constructor returns once a probe client has connected or the attempts run
 * out. Ending a child goes through waitForExit, which also reaps it.
 */
#include "play/JackServer.h"

#include <chrono>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

pid_t spawn(const std::vector<std::string>& args, const std::string& server, const std::string& errors) {
    const pid_t child = fork();
    if (child != 0) return child;
    // Truncating matters when a test starts several children on one file: each then leaves only
    // its own output to search.
    const int out = open(errors.empty() ? "/dev/null" : errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, STDOUT_FILENO);
    dup2(out, STDERR_FILENO);
    if (server.empty())
        unsetenv("JACK_DEFAULT_SERVER");
    else
        setenv("JACK_DEFAULT_SERVER", server.c_str(), 1);
    // Settings, and recordings named by the app, go to the test's folder, never the user's own.
    if (!errors.empty()) {
        // For /t/errors.txt this is /t.
        const std::string folder = errors.substr(0, errors.find_last_of('/'));
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        if (chdir(folder.c_str()) != 0) _exit(126);
    }
    // A client must never start a server of its own behind the test's back.
    setenv("JACK_NO_START_SERVER", "1", 1);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // Reached only if exec failed; _exit keeps the forked copy from running the test process's
    // exit handlers.
    _exit(127);
}

}  // namespace

JackServer::JackServer(int periodFrames) : name_("brunavel-test-" + std::to_string(getpid())) {
    pid_ = spawn({"jackd", "--no-realtime", "-n", name_, "-d", "dummy", "-r", "48000", "-p",
                  std::to_string(periodFrames)},
                 "", "");
    // 100 tries with 100 ms pauses allow at least ten seconds; after that kill() sets pid_ to -1,
    // so running() is false.
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (jack_client_t* client = openClient("brunavel-test-probe")) {
            jack_client_close(client);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    kill();
}

JackServer::~JackServer() { kill(); }

void JackServer::kill() {
    // Makes a second call, such as the destructor's, do nothing; a pid of -1 would signal every
    // process it may.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    if (waitForExit(pid_, 3.0) == -1) waitpid(pid_, nullptr, WNOHANG);
    pid_ = -1;
}

jack_client_t* JackServer::openClient(const char* clientName) const {
    return jack_client_open(clientName, jack_options_t(JackNoStartServer | JackServerName), nullptr,
                            name_.c_str());
}

pid_t startPlay(const std::vector<std::string>& args, const std::string& server, const std::string& errors) {
    std::vector<std::string> command{std::string(BRUNAVEL_BINARY_DIR) + "/brunavel-play"};
    command.insert(command.end(), args.begin(), args.end());
    return spawn(command, server, errors);
}

int waitForExit(pid_t child, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    // WNOHANG yields 0 while the child still runs.
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
