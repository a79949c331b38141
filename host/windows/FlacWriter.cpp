/*
 * Refuses each FLAC request with an error text and a null writer, creating no file.
 */
#include "host/FlacWriter.h"

namespace host {

std::unique_ptr<AudioWriter> createFlacWriter(const std::string&, int, int, int, std::string& error) {
    error = "FLAC output is not part of the Windows build: write a .wav file instead";
    return nullptr;
}

}  // namespace host
