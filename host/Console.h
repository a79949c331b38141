// What a command-line program around the plug-in asks of the system it runs on.
#pragma once

#include <string>
#include <vector>

namespace host {

// The plug-in's file name on this system: brunavel.so or brunavel.dll.
extern const char* const kPluginFileName;

// The program's arguments after its name, as UTF-8 whatever the console's code page.
std::vector<std::string> programArguments(int argc, char** argv);
// The folder of the running program, without a trailing separator ("." when unknown).
std::string programFolder();
// Whether standard error is shown on a terminal (progress bars go there only then).
bool stderrIsTerminal();
// Calls stop (from a signal handler or a console thread: it must only set a flag)
// on Ctrl-C or a termination request, so that the program can end cleanly.
void onStopRequest(void (*stop)());
// Whether path names a file this program could open for reading; if not, why.
bool canRead(const std::string& path, std::string& why);

}  // namespace host
