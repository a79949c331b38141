// Reads arbitrary bytes as a channel's sample-setup record; whatever is accepted
// must survive writing and reading back unchanged.
#include "sound/SampleSetupRecord.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    SampleSetupRecord record;
    if (!record.read(bytes, size)) return 0;
    const std::vector<uint8_t> written = record.write();
    SampleSetupRecord again;
    if (!again.read(written.data(), written.size()) || again.slots != record.slots) std::abort();
    return 0;
}
