// Holds back the last frames of a stereo stream on their way to an audio file, so
// that the render's end can be faded to silence once it is known where it is.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "host/AudioWriter.h"

class FadeOut {
public:
    FadeOut(host::AudioWriter& file, size_t length) : file_(file), length_(length) {}

    // Writes whatever is now more than `length` frames old.
    bool write(const float* left, const float* right, size_t frames, std::string& error);
    // Fades the held frames from full level to silence at the last one and writes them.
    bool finish(std::string& error);

private:
    bool writeOldest(size_t frames, std::string& error);

    host::AudioWriter& file_;
    size_t length_;
    std::vector<float> left_, right_;
};
