// Walks the chunks of a RIFF (little-endian sizes) or FORM (big-endian sizes)
// file as forgivingly as libsndfile, the Linux build's decoder, does, so that a
// file that plays there plays here as well: the form's own size is not trusted
// (files grown or cut after writing are common), chunks run on to the end of the
// file, and the last chunk may hold fewer bytes than it declares.
#pragma once

#include <cstdint>

#include "platform/audio/ReadSource.h"

namespace audio {

struct FormChunk {
    uint32_t id = 0;       // its four characters read little-endian, as riff::chunkId makes them
    uint64_t begin = 0;    // file offset of its first content byte
    uint64_t present = 0;  // content bytes in the file: fewer than declared where the file ends first
};

class FormChunks {
public:
    static constexpr uint64_t kFormHeaderBytes = 12;  // id, size, form type

    FormChunks(ReadSource& source, bool bigEndian) : source(source), bigEndian(bigEndian) {}

    // The next chunk after the form header; false once the file ends.
    bool next(FormChunk& chunk);
    // The first `count` content bytes of a chunk; false when fewer are present.
    bool read(const FormChunk& chunk, uint8_t* out, uint64_t count);

private:
    ReadSource& source;
    bool bigEndian;
    uint64_t at = kFormHeaderBytes;
};

}  // namespace audio
