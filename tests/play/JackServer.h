// A JACK server of the test's own with the dummy backend (no sound card), under
// a name no other run uses, started and stopped by the test. Also runs
// brunavel-play against it as a child process.
#pragma once

#include <jack/jack.h>
#include <signal.h>
#include <sys/types.h>

#include <string>
#include <vector>

class JackServer {
public:
    // Null name when jackd did not come up within a few seconds.
    explicit JackServer(int periodFrames);
    ~JackServer();
    bool running() const { return pid_ > 0; }
    const std::string& name() const { return name_; }
    // Stops the server as if it crashed or was shut down under a client.
    void kill();

    // A client of this server for looking at ports; null when it cannot connect.
    jack_client_t* openClient(const char* clientName) const;

private:
    std::string name_;
    pid_t pid_ = -1;
};

// brunavel-play started with `args` against the server named `server` (empty: a
// server that is not running), its standard error going to `errors`, in the
// folder of `errors`.
pid_t startPlay(const std::vector<std::string>& args, const std::string& server, const std::string& errors);
// Waits for the child up to `seconds`; its exit status, -1 when it did not end
// in time (it is then killed) or ended by a signal.
int waitForExit(pid_t child, double seconds);
