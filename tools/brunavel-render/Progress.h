// A one-line progress bar on standard error, drawn only on a terminal.
#pragma once

#include <cstdint>

class Progress {
public:
    explicit Progress(bool enabled);
    void update(uint64_t done, uint64_t total);
    void finish();

private:
    bool enabled_;
    int shown_ = -1;
};
