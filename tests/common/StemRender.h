// A render through a command-line renderer, read back per instrument: the notes it
// reports and the stems it wrote, for comparing two renderers (or two builds).
#pragma once

#include <string>
#include <vector>

#include "host/WavFile.h"

struct StemRender {
    std::vector<int> notes;                    // per instrument
    std::vector<host::WavFile::Audio> stems;  // per instrument
};

// Runs `command` (a renderer and its arguments) with "--stems FOLDER/label" added, its
// summary kept in FOLDER/label.txt, and reads what it wrote. Failures are test failures.
StemRender renderStems(const std::string& command, const std::string& folder, const std::string& label);

// How far below the signal's energy the difference between the two lies, in dB:
// infinite when they are equal. Both must have the same length.
double differenceBelowSignal(const std::vector<float>& want, const std::vector<float>& got);

// Expects the same notes per instrument and every stem within `toleranceDb` of the
// wanted one; answers the smallest margin seen (infinite when all are equal).
double expectStemsMatch(const StemRender& want, const StemRender& got, double toleranceDb);
