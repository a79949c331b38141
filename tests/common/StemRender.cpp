/*
 * Runs a renderer through the shell, turns its summary and WAV files into a StemRender, and
 * compares two such results by note counts and by the energy of their difference. Problems are
 * reported through non-fatal gtest checks, so one run can show several of them and the functions
 * still return a value.
 */
#include "common/StemRender.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <regex>

StemRender renderStems(const std::string& command, const std::string& folder, const std::string& label) {
    const std::string stems = folder + "/" + label, summary = stems + ".txt";
    const std::string line = command + " --stems '" + stems + "' > '" + summary + "'";
    const int status = std::system(line.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << line;

    StemRender out;
    std::ifstream lines(summary);
    // The dot does not match a carriage return, so the optional \r is what lets a line with a CRLF
    // ending match as a whole.
    const std::regex noteLine(R"(instrument (\d): (\d+) notes.*\r?)");
    for (std::string text; std::getline(lines, text);) {
        std::smatch match;
        if (std::regex_match(text, match, noteLine)) out.notes.push_back(std::stoi(match[2]));
    }
    for (int i = 0; i < 4; ++i) {
        host::WavFile::Audio stem;
        std::string error;
        const std::string path = stems + "/instrument-" + std::to_string(i) + ".wav";
        EXPECT_TRUE(host::WavFile::load(path, stem, error)) << path << ": " << error;
        // Pushed even when loading failed, so that the index stays the instrument number.
        out.stems.push_back(std::move(stem));
    }
    return out;
}

double differenceBelowSignal(const std::vector<float>& want, const std::vector<float>& got) {
    double signal = 0.0, difference = 0.0;
    for (size_t k = 0; k < want.size(); ++k) {
        signal += double(want[k]) * want[k];
        difference += (double(got[k]) - want[k]) * (double(got[k]) - want[k]);
    }
    // Tested before the silent case, so two equal silent stems count as a perfect match. Otherwise
    // a signal energy of 1 and a difference of 0.001 give 30 dB.
    if (difference == 0.0) return INFINITY;
    return signal == 0.0 ? -INFINITY : 10.0 * std::log10(signal / difference);
}

double expectStemsMatch(const StemRender& want, const StemRender& got, double toleranceDb) {
    EXPECT_EQ(got.notes.size(), 4u);
    EXPECT_EQ(got.notes, want.notes);
    int notes = 0;
    for (int n : want.notes) notes += n;
    EXPECT_GT(notes, 0) << "the render must play something to pin it";
    double smallest = INFINITY;
    for (size_t i = 0; i < want.stems.size() && i < got.stems.size(); ++i) {
        const auto& a = want.stems[i].samples;
        const auto& b = got.stems[i].samples;
        // differenceBelowSignal indexes `got` by the length of `want`, so stems of unequal length
        // must not reach it.
        if (b.size() != a.size()) {
            ADD_FAILURE() << "instrument " << i << ": " << b.size() << " samples, wanted " << a.size();
            continue;
        }
        const double below = differenceBelowSignal(a, b);
        EXPECT_GE(below, toleranceDb) << "instrument " << i << ": the difference is only " << below
                                      << " dB below the signal" << (below == -INFINITY ? " (which is silent)" : "");
        smallest = std::min(smallest, below);
    }
    return smallest;
}
