// The program and bank chunks the host stores for the instrument: every parameter
// value, the rack's sample-setup section and the phrase state. Chunks arrive from
// projects, files and other machines, so reading checks every count and size
// against the bytes given before anything is taken from them.
//
// Program chunk: u32 valueCount, valueCount floats, u32 rackSize, rack section,
//                then the phrase section to the end (absent when there is none).
// Bank chunk:    u32 programCount (1), u32 valueBytes, the values, then as above.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "plugin/ProgramRecord.h"

class StateChunk {
public:
    // A chunk beyond this is not ours: a real one is a few kilobytes plus paths
    // and a phrase.
    static constexpr size_t kMaxBytes = size_t(16) << 20;

    // What a chunk carries. The rack and phrase sections point into the chunk.
    struct Contents {
        bool hasProgram = true;      // a bank of no programs only reloads the current one
        std::vector<float> values;   // at most numParams, each pulled into 0..1
        const uint8_t* rack = nullptr;
        size_t rackSize = 0;
        const uint8_t* phrase = nullptr;  // null when the chunk has no phrase section
        size_t phraseSize = 0;
    };

    // Replaces out with the program (isPreset) or bank chunk of record.
    static void write(const ProgramRecord& record, bool isPreset, std::vector<uint8_t>& out);

    // False, with out unspecified, when anything points past the end, a count is
    // out of range, a channel's sample setup is malformed, or the chunk is larger
    // than kMaxBytes. A rack section for another channel count or a channel setup
    // for another slot count is not refused: the rack ignores it.
    static bool read(const uint8_t* data, size_t size, bool isPreset, int numParams, int channelCount,
                     Contents& out);

private:
    static bool readRackSection(const uint8_t* data, size_t size, int channelCount);
};
