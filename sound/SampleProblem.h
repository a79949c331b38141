// Why a sample file named in a slot gave no sound, in words for the user: not
// found (at its path nor by base name in the samples folder), unreadable, or a
// file the sample reader cannot decode, with its format named.
#pragma once

#include <string>

// Looks at the file only (existence and its first bytes); meant for a slot whose
// load failed, on a thread that holds no lock.
std::string describeSampleProblem(const std::string& path, const std::string& directory);
