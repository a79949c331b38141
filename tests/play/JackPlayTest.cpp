// brunavel-play as a musician runs it, against a JACK server with the dummy
// backend that the test starts itself at a 64-frame buffer.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <atomic>
#include <jack/midiport.h>

#include <cairo.h>
#include <cstdlib>
#include <set>

#include "common/Xvfb.h"
#include "host/PresetFile.h"
#include "host/WavFile.h"
#include "play/JackServer.h"

namespace {

namespace fs = std::filesystem;

std::string readText(const std::string& path) {
    std::string text;
    std::getline(std::ifstream(path), text, '\0');
    return text;
}

float peakOf(const host::WavFile::Audio& audio) {
    float peak = 0.0f;
    for (float x : audio.samples) peak = std::max(peak, std::fabs(x));
    return peak;
}

// Waits until the file holds at least `bytes`.
bool waitForSize(const std::string& path, uintmax_t bytes, double seconds) {
    for (int wait = 0; wait < int(seconds * 20); ++wait) {
        std::error_code missing;
        if (fs::file_size(path, missing) >= bytes && !missing) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

class JackPlay : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::string(BRUNAVEL_BINARY_DIR) + "/test-tmp/play-jack-" + std::to_string(getpid());
        fs::remove_all(folder);
        fs::create_directories(folder);
        errors = folder + "/errors.txt";
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string folder;
    std::string errors;
};

// Played for a few seconds, stopped by SIGTERM as a script or a service manager
// stops it: ten ports (mix and four instrument pairs), the mix connected to the
// playback ports, every recording a complete WAV file with each instrument of
// the ensemble preset audible on its stem, and no frame dropped on the way.
TEST_F(JackPlay, PlaysRecordsAndStopsOnTerminate) {
    JackServer server(64);
    ASSERT_TRUE(server.running()) << "jackd with the dummy backend did not start";
    const pid_t play = startPlay({"--audio", "jack", "--buffer", "64", "--no-window", "--seed", "7", "--record",
                                  folder + "/mix.wav", "--stems", folder + "/stems"},
                                 server.name(), errors);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));

    jack_client_t* client = server.openClient("brunavel-test-ports");
    ASSERT_NE(client, nullptr);
    const char** ports = jack_get_ports(client, "brunavel-play:", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
    int count = 0;
    for (; ports && ports[count]; ++count) {
    }
    jack_free(ports);
    EXPECT_EQ(count, 10) << readText(errors);
    jack_port_t* mixLeft = jack_port_by_name(client, "brunavel-play:mix L");
    jack_port_t* mixRight = jack_port_by_name(client, "brunavel-play:mix R");
    jack_port_t* lastPair = jack_port_by_name(client, "brunavel-play:instrument 3 R");
    EXPECT_TRUE(mixLeft && jack_port_connected_to(mixLeft, "system:playback_1"));
    EXPECT_TRUE(mixRight && jack_port_connected_to(mixRight, "system:playback_2"));
    EXPECT_TRUE(lastPair && jack_port_connected(lastPair) == 0) << "instruments are left for routing";
    jack_client_close(client);

    // On a loaded machine the server skips cycles (they show as xruns), so the
    // music runs slower than the clock: wait for three seconds of it in the mix
    // file being written.
    EXPECT_TRUE(waitForSize(folder + "/mix.wav", 44 + 3 * 48000 * 6, 20.0)) << readText(errors);
    kill(play, SIGTERM);
    ASSERT_EQ(waitForExit(play, 10.0), 0) << readText(errors);
    const std::string report = readText(errors);
    EXPECT_NE(report.find(" 0 dropped"), std::string::npos) << report;
    EXPECT_NE(readText(folder + "/brunavel/play.conf").find("audio = jack"), std::string::npos)
        << "the audio system is remembered";
    // The server's own xruns at this buffer size depend on the machine's load;
    // they are reported, not judged.
    std::printf("%s", report.c_str());

    host::WavFile::Audio mix;
    std::string error;
    ASSERT_TRUE(host::WavFile::load(folder + "/mix.wav", mix, error)) << error;
    EXPECT_EQ(mix.sampleRate, 48000);
    EXPECT_GE(mix.frames(), size_t(3 * 48000));
    EXPECT_GT(peakOf(mix), 0.05f);
    for (int pair = 0; pair < 4; ++pair) {
        host::WavFile::Audio stem;
        const std::string path = folder + "/stems/instrument-" + std::to_string(pair) + ".wav";
        ASSERT_TRUE(host::WavFile::load(path, stem, error)) << path << ": " << error;
        EXPECT_EQ(stem.frames(), mix.frames()) << path;
        EXPECT_GT(peakOf(stem), 0.01f) << path << " is silent, yet the ensemble preset switches it on";
    }
}

// The server goes away under the app: it says so, stops within seconds, and
// what it recorded until then is a valid WAV file.
TEST_F(JackPlay, ServerGoingAwayEndsCleanly) {
    auto server = std::make_unique<JackServer>(256);
    ASSERT_TRUE(server->running());
    const pid_t play = startPlay({"--audio", "jack", "--no-window", "--seconds", "30", "--record",
                                  folder + "/mix.wav"},
                                 server->name(), errors);
    // The file's header is kept current, so its size tells how much is recorded.
    ASSERT_TRUE(waitForSize(folder + "/mix.wav", 44 + 48000 * 6, 20.0)) << readText(errors);
    server.reset();
    EXPECT_EQ(waitForExit(play, 10.0), 3) << readText(errors);
    EXPECT_NE(readText(errors).find("the audio stopped"), std::string::npos) << readText(errors);
    host::WavFile::Audio mix;
    std::string error;
    ASSERT_TRUE(host::WavFile::load(folder + "/mix.wav", mix, error)) << error;
    EXPECT_GE(mix.frames(), size_t(48000)) << "the first second was recorded";
}

// A keyboard of the test's own as a JACK MIDI client: a key pressed from the
// test is sent at the start of the next cycle and held.
class JackKeys {
public:
    explicit JackKeys(const JackServer& server) : client_(server.openClient("brunavel-test-keys")) {
        if (!client_) return;
        port_ = jack_port_register(client_, "keys", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        jack_set_process_callback(client_, &JackKeys::process, this);
        jack_activate(client_);
    }
    ~JackKeys() { close(); }
    bool ready() const { return client_ && port_; }
    void press(uint8_t key) { key_.store(key); }
    void close() {
        if (client_) jack_client_close(client_);
        client_ = nullptr;
    }

private:
    static int process(jack_nframes_t frames, void* self) {
        auto& keys = *static_cast<JackKeys*>(self);
        void* buffer = jack_port_get_buffer(keys.port_, frames);
        jack_midi_clear_buffer(buffer);
        if (const int key = keys.key_.exchange(0)) {
            const jack_midi_data_t on[3] = {0x90, jack_midi_data_t(key), 100};
            jack_midi_event_write(buffer, 0, on, 3);
        }
        return 0;
    }

    jack_client_t* client_ = nullptr;
    jack_port_t* port_ = nullptr;
    std::atomic<int> key_{0};
};

// Through JACK MIDI: with a MIDI input the music waits for a key; a key held
// starts it. The keyboard then leaves: the app says so and plays on.
TEST_F(JackPlay, MidiKeysStartTheMusicAndAVanishingPortIsSurvived) {
    JackServer server(256);
    ASSERT_TRUE(server.running());
    JackKeys keys(server);
    ASSERT_TRUE(keys.ready());
    const pid_t play = startPlay({"--audio", "jack", "--no-window", "--seed", "7", "--midi-in",
                                  "brunavel-test-keys", "--seconds", "6", "--record", folder + "/mix.wav"},
                                 server.name(), errors);
    // A second recorded before the key, however slowly the app started.
    ASSERT_TRUE(waitForSize(folder + "/mix.wav", 44 + 48000 * 6 + 4096, 20.0)) << readText(errors);
    keys.press(62);
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    keys.close();
    ASSERT_EQ(waitForExit(play, 15.0), 0) << readText(errors);
    const std::string report = readText(errors);
    EXPECT_NE(report.find("MIDI from brunavel-test-keys:keys"), std::string::npos) << report;
    EXPECT_NE(report.find("the MIDI port brunavel-test-keys:keys went away; playing on"), std::string::npos)
        << report;

    host::WavFile::Audio mix;
    std::string error;
    ASSERT_TRUE(host::WavFile::load(folder + "/mix.wav", mix, error)) << error;
    // The first second, before any key: silence. After the key: music.
    float before = 0.0f, after = 0.0f;
    for (size_t n = 0; n < mix.samples.size(); ++n)
        (n < 2 * 48000 ? before : after) = std::max(n < 2 * 48000 ? before : after, std::fabs(mix.samples[n]));
    EXPECT_EQ(before, 0.0f);
    EXPECT_GT(after, 0.01f);
}

// The JACK clients that can play the mix are listed; one that is not there is
// refused with the reason.
TEST_F(JackPlay, ListsPlaybackClientsAndRefusesAnUnknownOne) {
    JackServer server(256);
    ASSERT_TRUE(server.running());
    pid_t play = startPlay({"--audio", "jack", "--list-devices"}, server.name(), errors);
    EXPECT_EQ(waitForExit(play, 10.0), 0) << readText(errors);
    EXPECT_NE(readText(errors).find("  system (2 channels)"), std::string::npos) << readText(errors);

    play = startPlay({"--audio", "jack", "--device", "nowhere", "--no-window"}, server.name(), errors);
    EXPECT_EQ(waitForExit(play, 10.0), 2) << readText(errors);
    EXPECT_NE(readText(errors).find("--device nowhere: no JACK client"), std::string::npos) << readText(errors);
}

// Runs an X tool of the test (xdotool) and answers its standard output.
std::string xTool(const std::string& command) {
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
        pclose(pipe);
    }
    return text;
}

bool waitForText(const std::string& path, const std::string& text, double seconds) {
    for (int wait = 0; wait < int(seconds * 20); ++wait) {
        if (readText(path).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// The window, under an Xvfb of the test's own: the plug-in's editor under the
// bar, a picture of it, and the keys a musician uses on it.
TEST_F(JackPlay, WindowShowsTheEditorUnderTheBarAndTakesItsKeys) {
    Xvfb display;
    ASSERT_FALSE(display.display().empty()) << display.error();
    setenv("DISPLAY", display.display().c_str(), 1);
    // Ctrl+S asks a scripted file dialog, which names a new program file.
    const std::string dialog = folder + "/dialog.sh";
    std::ofstream(dialog) << "#!/bin/sh\necho '" << folder << "/mine.fxp'\n";
    fs::permissions(dialog, fs::perms::owner_all);
    setenv("BRUNAVEL_FILE_DIALOG", dialog.c_str(), 1);
    JackServer server(256);
    ASSERT_TRUE(server.running());
    const pid_t play = startPlay({"--audio", "jack", "--seed", "7", "--seconds", "20", "--screenshot",
                                  folder + "/window.png"},
                                 server.name(), errors);
    unsetenv("BRUNAVEL_FILE_DIALOG");
    ASSERT_TRUE(waitForText(errors, "wrote " + folder + "/window.png", 15.0)) << readText(errors);
    const std::string window = xTool("xdotool search --name '^brunavel-play$' 2>/dev/null | head -n 1");
    ASSERT_FALSE(window.empty());
    const std::string id = window.substr(0, window.size() - 1);
    const auto press = [&](const std::string& key) {
        std::system(("xdotool key --window " + id + " " + key + " 2>/dev/null").c_str());
    };
    const auto click = [&](int x, int y) {
        std::system(("xdotool mousemove --window " + id + " " + std::to_string(x) + " " + std::to_string(y) +
                     " click 1 2>/dev/null").c_str());
    };
    // A click outside the open menu closes it: where its third entry stood, a
    // click then loads nothing.
    click(280, 16);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    click(785, 528);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    click(260, 32 + 2 * 24 + 12);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(readText(errors).find("/presets/percussion.fxp\n"), std::string::npos) << readText(errors);
    // The preset button opens the factory presets below it; the third (sorted)
    // is loaded with a click.
    click(280, 16);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    click(260, 32 + 2 * 24 + 12);
    EXPECT_TRUE(waitForText(errors, "/presets/percussion.fxp\n", 5.0)) << readText(errors);
    press("space");
    EXPECT_TRUE(waitForText(errors, "brunavel-play: stopped\n", 5.0)) << readText(errors);
    press("space");
    EXPECT_TRUE(waitForText(errors, "brunavel-play: playing from bar 1\n", 5.0)) << readText(errors);
    press("r");
    ASSERT_TRUE(waitForText(errors, "brunavel-play: recording to brunavel-", 5.0)) << readText(errors);
    const std::string log = readText(errors);
    const size_t named = log.find("brunavel-", log.find("recording to "));
    const std::string take = folder + "/" + log.substr(named, log.find('\n', named) - named);
    EXPECT_TRUE(waitForSize(take, 44 + 30000 * 6, 20.0)) << take;
    press("r");
    EXPECT_TRUE(waitForText(errors, "brunavel-play: recorded brunavel-", 5.0)) << readText(errors);
    press("ctrl+s");
    EXPECT_TRUE(waitForText(errors, "brunavel-play: saved " + folder + "/mine.fxp", 5.0)) << readText(errors);
    kill(play, SIGTERM);
    EXPECT_EQ(waitForExit(play, 10.0), 0) << readText(errors);
    unsetenv("DISPLAY");

    host::PresetFile saved;
    std::string error;
    EXPECT_TRUE(host::PresetFile::load(folder + "/mine.fxp", host::kBrunavelId, saved, error)) << error;
    int recordings = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind("brunavel-", 0) != 0) continue;
        host::WavFile::Audio recorded;
        ASSERT_TRUE(host::WavFile::load(entry.path().string(), recorded, error)) << entry.path() << ": " << error;
        EXPECT_GT(recorded.frames(), size_t(24000)) << "R pressed again after more than half a second";
        EXPECT_GT(peakOf(recorded), 0.01f);
        ++recordings;
    }
    EXPECT_EQ(recordings, 1);

    // The picture: the editor's size under the bar, the bar unlike the editor.
    cairo_surface_t* picture = cairo_image_surface_create_from_png((folder + "/window.png").c_str());
    ASSERT_EQ(cairo_surface_status(picture), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(picture), 790);
    EXPECT_EQ(cairo_image_surface_get_height(picture), 32 + 501);
    const auto pixel = [&](int x, int y) {
        cairo_surface_flush(picture);
        const auto* row = cairo_image_surface_get_data(picture) + y * cairo_image_surface_get_stride(picture);
        return reinterpret_cast<const uint32_t*>(row)[x] & 0xffffff;
    };
    std::set<uint32_t> barColours, editorColours;
    for (int x = 0; x < 790; x += 5) {
        barColours.insert(pixel(x, 16));
        editorColours.insert(pixel(x, 32 + 250));
    }
    EXPECT_GT(barColours.size(), 3u) << "the bar shows its buttons and their labels";
    EXPECT_GT(editorColours.size(), 3u) << "the editor is drawn below the bar";
    cairo_surface_destroy(picture);
    fs::copy_file(folder + "/window.png", std::string(BRUNAVEL_BINARY_DIR) + "/brunavel-play-window.png",
                  fs::copy_options::overwrite_existing);
}

// Refused before any sound: a clear line on standard error and exit status 2.
TEST_F(JackPlay, BadInputIsReported) {
    std::ofstream(folder + "/junk.fxp") << "not a preset";
    const std::string missingServer = "brunavel-none-" + std::to_string(getpid());
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--audio", "jack", "--no-window"}, "brunavel-play: jack: no audio device"},
        {{"--audio", "jack", "--list-devices"}, "brunavel-play: jack: no audio device"},
        {{"--preset", folder + "/missing.fxp"}, "missing.fxp: cannot open"},
        {{"--preset", folder + "/junk.fxp"}, "junk.fxp: not a preset file"},
        {{"--audio", "oss"}, "brunavel-play: --audio: oss is not jack, alsa or pulse"},
        {{"--tempo", "fast"}, "brunavel-play: --tempo: fast is not a number from 20 to 300"},
        {{"--stems", folder}, "--stems records along with --record FILE"},
    };
    for (const auto& c : cases) {
        const pid_t play = startPlay(c.args, missingServer, errors);
        EXPECT_EQ(waitForExit(play, 10.0), 2) << c.args[0] << " " << c.args[1];
        EXPECT_NE(readText(errors).find(c.message), std::string::npos) << readText(errors);
    }
}

}  // namespace
