// Loading one sample slot from files of each kind: the cost of decoding its two
// seconds, and that a six-hour file costs no more than a short one.
#include <benchmark/benchmark.h>

#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "sound/SampleData.h"

namespace {

struct Kind {
    const char* extension;
    int format;
    double seconds;
};

// Writes a stereo 48 kHz tone of the given length; a long one is written as two
// seconds of tone and then extended, so that it costs no disk.
std::string toneFile(const Kind& kind) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("brunavel-bench-" + std::to_string(kind.seconds) + "." + kind.extension))
                                 .string();
    SF_INFO info{};
    info.samplerate = 48000;
    info.channels = 2;
    info.format = kind.format;
    const size_t frames = size_t(48000 * std::min(kind.seconds, 3.0));
    std::vector<float> samples(2 * frames);
    for (size_t n = 0; n < samples.size(); ++n)
        samples[n] = 0.4f * float(std::sin(2 * std::numbers::pi * 441.0 * double(n / 2) / 48000.0));
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    sf_writef_float(file, samples.data(), sf_count_t(frames));
    sf_close(file);
    return path;
}

void loadSample(benchmark::State& state, Kind kind) {
    const std::string path = toneFile(kind);
    if (kind.seconds > 3.0) {
        // A WAV header claiming the whole length over a sparse file of that size.
        const uint64_t bytes = uint64_t(kind.seconds * 48000) * 4;
        std::vector<uint8_t> header(44);
        FILE* file = std::fopen(path.c_str(), "r+b");
        std::fread(header.data(), 1, header.size(), file);
        const auto put = [&](size_t at, uint32_t v) {
            for (int b = 0; b < 4; ++b) header[at + b] = uint8_t(v >> (8 * b));
        };
        put(4, uint32_t(bytes + 36));
        put(40, uint32_t(bytes));
        std::fseek(file, 0, SEEK_SET);
        std::fwrite(header.data(), 1, header.size(), file);
        std::fclose(file);
        if (::truncate(path.c_str(), off_t(44 + bytes)) != 0) state.SkipWithError("cannot extend the file");
    }
    for (auto _ : state) benchmark::DoNotOptimize(SampleData::load(path, ""));
    std::filesystem::remove(path);
}

BENCHMARK_CAPTURE(loadSample, wav16_3s, Kind{"wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 3.0})->Unit(benchmark::kMillisecond);
// Six hours: about the most a stereo 48 kHz WAV can hold (4 GB).
BENCHMARK_CAPTURE(loadSample, wav16_6h, Kind{"wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 6.0 * 3600})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(loadSample, wav24_3s, Kind{"wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 3.0})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(loadSample, flac24_3s, Kind{"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 3.0})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(loadSample, vorbis_3s, Kind{"ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 3.0})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(loadSample, opus_3s, Kind{"opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 3.0})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(loadSample, mp3_3s, Kind{"mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 3.0})->Unit(benchmark::kMillisecond);

}  // namespace
