// Whoever loads a sample file dropped on the Sampler panel into a slot (the editor).
#pragma once

#include <string>

class SampleLoader {
public:
    virtual ~SampleLoader() = default;
    virtual void loadSample(const std::string& path, int slot) = 0;
};
