// An Xvfb of a test's own, on a display number the server picks itself among the
// free ones, stopped with the object.
#pragma once

#include <sys/types.h>

#include <string>

class Xvfb {
public:
    Xvfb();
    ~Xvfb();
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    // ":N", or empty when the server did not start (the reason in `error`).
    const std::string& display() const { return display_; }
    const std::string& error() const { return error_; }

private:
    pid_t server_ = -1;
    std::string display_;
    std::string error_;
};
