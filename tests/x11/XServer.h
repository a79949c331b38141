// Every test of this suite runs against its own Xvfb, started on a free display
// number before the first test and ended after the last; DISPLAY points at it.
// Helpers run X tools (xdotool, xwininfo) and idle editors until something happens.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace xtest {

// Runs a program (found on PATH) with these arguments; answers its exit status,
// and its standard output in *output when asked.
int runTool(const std::vector<std::string>& args, std::string* output = nullptr);

// Calls idle every 5 ms until done answers true or the time is up; answers done().
bool idleUntil(const std::function<void()>& idle, const std::function<bool()>& done,
               std::chrono::milliseconds timeout = std::chrono::milliseconds(3000));

// Idles for a while, for events that should not come.
void idleFor(const std::function<void()>& idle, std::chrono::milliseconds time);

// The ids of every window on the display.
std::vector<std::string> allWindows();

}  // namespace xtest
