/*
 * Redraws a bar in place after a carriage return, and only when the whole percentage changes, so
 * frequent updates print little.
 */
#include "tools/brunavel-render/Progress.h"

#include <cstdio>
#include <string>

#include "host/Console.h"

Progress::Progress(bool enabled) : enabled_(enabled && host::stderrIsTerminal()) {}

void Progress::update(uint64_t done, uint64_t total) {
    if (!enabled_ || total == 0) return;
    const int percent = int(done * 100 / total);
    if (percent == shown_) return;
    shown_ = percent;
    constexpr int kWidth = 40;
    // 50 percent fills 20 of the 40 cells.
    const int filled = percent * kWidth / 100;
    std::fprintf(stderr, "\r[%s%s] %3d%%", std::string(size_t(filled), '#').c_str(),
                 std::string(size_t(kWidth - filled), ' ').c_str(), percent);
    std::fflush(stderr);
}

void Progress::finish() {
    // 60 blanks cover the 47-character bar.
    if (enabled_ && shown_ >= 0) std::fprintf(stderr, "\r%60s\r", "");
}
