// The words a Sampler row shows for a file that would not load: where it was
// looked for, whether it is a file at all, and what its contents look like.
#include "sound/SampleProblem.h"

#include <gtest/gtest.h>

#include "WavFile.h"

namespace {

TEST(SampleProblem, NamesWhatIsWrongWithTheFile) {
    TempDir dir;
    // A mono 24-bit frame takes 3 bytes, so a block alignment of 4 contradicts the header's other
    // fields.
    WavLayout misaligned;
    misaligned.bits = 24;
    misaligned.blockAlign = 4;
    WavLayout cut;
    // The header promises 1000 data bytes, but the 30 mono 16-bit frames written with it make only
    // 60.
    cut.declaredDataBytes = 1000;
    const std::vector<uint8_t> flac = {'f', 'L', 'a', 'C', 0, 0, 0, 34};
    // The empty file is written only to make "folder" exist, so that one case can name a
    // directory.
    dir.write("folder/inside.wav", {});
    dir.write("sound/elsewhere.wav", {'h', 'i'});
    // The calls to dir.write run while the table is built, so the files are in place before the
    // loop asks about them. A text names the sound/ path only where a directory was given, and a
    // format only where the contents show one.
    const struct {
        const char* name;
        std::string path;
        std::string directory;
        std::string problem;
    } cases[] = {
        {"missing, nowhere else to look", dir.path() + "/none.wav", "", "not found"},
        {"missing here and in sound/", dir.path() + "/none.wav", dir.path(),
         "not found (nor as " + dir.path() + "/sound/none.wav)"},
        {"a folder", dir.path() + "/folder", "", "not a regular file"},
        {"text", dir.write("notes.wav", {'h', 'e', 'l', 'l', 'o'}), "", "unsupported format (not a sound file)"},
        {"a WAV whose alignment does not fit", dir.write("a.wav", wavBytes(misaligned, constant16(30, 1))), "",
         "could not be decoded (WAV, 24-bit PCM)"},
        {"a FLAC header alone", dir.write("f.flac", flac), "", "could not be decoded (FLAC)"},
        {"found by base name in sound/", "C:\\Samples\\elsewhere.wav", dir.path(),
         "unsupported format (not a sound file) (" + dir.path() + "/sound/elsewhere.wav)"},
        {"a cut WAV in a folder of another script", dir.write("Klänge/ünï.wav", wavBytes(cut, constant16(30, 1))),
         "", "could not be decoded (WAV, 16-bit PCM)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describeSampleProblem(c.path, c.directory), c.problem);
    }
}

}  // namespace
