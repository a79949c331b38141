// Sample files in the formats musicians have, written at test time by
// libsndfile: each loads into a slot, keeps its first two seconds and its first
// and last channel, and plays in tune whatever the file's and the host's rate.
#include <gtest/gtest.h>

#include "SlotChannel.h"
#include "samples/SoundFiles.h"
#include "sound/SampleData.h"
#include "sound/Signal.h"

namespace slots {
namespace {

TEST(Formats, EveryKindLoadsKeepsTwoSecondsAndPlaysInTune) {
    TempDir dir;
    for (const SoundFileKind& kind : soundFileKinds()) {
        const bool mp3 = (kind.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG;
        const bool opus = (kind.format & SF_FORMAT_SUBMASK) == SF_FORMAT_OPUS;
        for (int fileRate : {44100, 48000}) {
            if (opus && fileRate != 48000) continue;  // Opus encodes 48 kHz and its divisors only
            for (int channels : {1, mp3 ? 2 : 3}) {
                SCOPED_TRACE(std::string(kind.name) + ", " + std::to_string(fileRate) + " Hz, " +
                             std::to_string(channels) + " channels");
                // First channel 0.3, last 0.2: they fold to 0.5; a mono file to 0.6.
                const float first = 0.3f, last = channels == 1 ? 0.3f : 0.2f;
                const std::string path = dir.path() + "/tone." + kind.extension;
                ASSERT_TRUE(writeSoundFile(path, kind.format, fileRate, channels,
                                           toneFrames(fileRate, channels, 3.0, 441.0, first, last)));

                const auto data = SampleData::load(path, "");
                ASSERT_TRUE(data);
                EXPECT_NEAR(data->frames(), 88199, 1);
                float peak = 0.0f;
                for (int32_t n = 0; n < data->frames(); ++n) peak = std::max(peak, std::fabs(data->values()[n]));
                // Within two steps of 8-bit data, or what a lossy codec changes.
                EXPECT_NEAR(peak, first + last, kind.lossy ? 0.05f : 2.0f / 128);

                for (float hostRate : {44100.0f, 48000.0f}) {
                    SlotChannel ch;
                    ch.channel->setSampleRate(hostRate);
                    ch.load(0, path);
                    ASSERT_EQ(ch.channel->getSampleStatus(0), 0);
                    ch.note(0, 0.0f, 48);
                    ch.render(16384);
                    const std::vector<float> head(ch.left.begin() + 4000, ch.left.begin() + 16000);
                    EXPECT_NEAR(measure::zeroCrossingFrequency(head, hostRate), 441.0, 0.441) << hostRate;
                }
            }
        }
    }
}

}  // namespace
}  // namespace slots
