// The Sampler panel's rows in a window of their own, driven through the frame's
// mouse and drop input against a fake instrument's sample slots.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <thread>

#include "EditorTestKit.h"
#include "editor/BitmapButton.h"
#include "editor/ButtonGroup.h"
#include "editor/EditorFrame.h"
#include "editor/RangeSlider.h"
#include "editor/SamplerPanel.h"
#include "editor/TitledPanel.h"
#include "editor/ValueLabel.h"
#include "platform/gui/AEffGUIEditor.h"
#include "platform/gui/MouseButtons.h"

using editortest::FakeInstrument;
using editortest::Pictures;
namespace fs = std::filesystem;

namespace {

// Runs the Sampler panel's four rows without the rest of the editor. SamplerWindow owns the
// pictures, the fake instrument and the panel, and passes control reports on to the panel, which
// writes to the instrument's slots. Tests either act through mouse and drop input and read the
// slots back, or change a slot directly and then call showInstrument() or refreshSamplerRow() so
// that the rows pick it up. The dialog tests put a shell script in place of the file dialog and
// idle the window until it has run.
constexpr gui::CColor kOrange{255, 148, 0};

// The Sampler panel alone at the window's top-left corner, its rows listening to the
// window as they listen to the editor.
struct SamplerWindow : gui::AEffGUIEditor, gui::CControlListener {
    Pictures pictures;
    FakeInstrument instrument;
    // Receives the instrument's address, so it is declared after the instrument: members are built
    // in this order and destroyed in reverse.
    SamplerPanel sampler{this, &instrument, this};
    // Null until open() has built the window.
    TitledPanel* panel = nullptr;

    SamplerWindow() : AEffGUIEditor(nullptr, 218, 211, editorBitmaps()) {}
    // Closes here because close() uses the sampler member, which is already gone when the base
    // class destructor runs. It also runs for a window that was never opened.
    ~SamplerWindow() override { SamplerWindow::close(); }

    bool open(void* parent) override {
        if (!AEffGUIEditor::open(parent)) return false;
        auto* frame = new EditorFrame({0, 0, 218, 211}, nullptr);
        panel = new TitledPanel({0, 0, 218, 211}, pictures(134), "Sampler", {85, 142, 250}, 12);
        frame->addView(panel);
        // The rows are built before the frame is shown. std::ref hands over the one picture store
        // instead of a copy of it.
        sampler.build(panel, std::ref(pictures));
        // Files dropped on the panel go to the sampler, which picks the slot from the height of
        // the drop.
        panel->setDropTarget(&sampler);
        return showFrame(frame);
    }
    void close() override {
        // The sampler goes first, while the frame and its views still exist.
        sampler.forget();
        AEffGUIEditor::close();
    }
    void valueChanged(gui::CControl* control) override { sampler.valueChanged(control); }

    void click(int x, int y) {
        getFrame()->mouseDown({x, y}, gui::kLButton);
        getFrame()->mouseUp({x, y}, 0);
    }
    // One press, one move and one release; the pointer takes no steps in between, and x1 may lie
    // beyond the track.
    void drag(int x0, int x1, int y) {
        getFrame()->mouseDown({x0, y}, gui::kLButton);
        getFrame()->mouseMoved({x1, y}, gui::kLButton);
        getFrame()->mouseUp({x1, y}, 0);
    }
    const SamplerPanel::Row& row(int k) const { return sampler.row(k); }
    // Rows are 48 pixels apart: 19, 67, 115 and 163, the last ending at the panel's bottom edge,
    // 211.
    static int top(int k) { return 19 + 48 * k; }
    std::string text(const ValueLabel* label) const { return label->getText().value_or("<none>"); }
    // Whether the name field of row k shows orange ink.
    bool nameIsOrange(int k) {
        // The pixels are read from the frame, so it has to be drawn with the current text first.
        getFrame()->redrawAll();
        for (int y = top(k); y < top(k) + 14; ++y)
            for (int x = 4; x < 124; ++x) {
                const gui::CColor c = editortest::pixel(*getFrame(), x, y);
                // A range rather than one exact colour, because smoothed letter edges blend with
                // the background. A single pixel within it is enough.
                if (c.red > 200 && c.green > 100 && c.green < 190 && c.blue < 80) return true;
            }
        return false;
    }
};

// Each test gets a fresh window and instrument, so slot changes do not carry over. If the window
// fails to open, the test body is skipped.
struct Sampler : ::testing::Test {
    SamplerWindow window;
    void SetUp() override { ASSERT_TRUE(window.openOffscreen()); }
};

TEST_F(Sampler, GainSliderAndFieldShowTheSlotsGain) {
    struct Case {
        float gain;
        float slider;
        const char* text;
    };
    // The slider runs against the gain, with position 1 - gain: 0.07 puts it at 0.93. Percentages
    // below ten are padded to two digits.
    const Case cases[] = {{0.5f, 0.5f, "vol: 50 %"}, {0.07f, 0.93f, "vol: 07 %"}, {1.0f, 0.0f, "vol: 100 %"},
                          {0.0f, 1.0f, "vol: 00 %"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        window.instrument.slots[0][1].gain = c.gain;
        // The gain was written straight into the slot, so the row has to be told to read it again.
        window.sampler.showInstrument(0);
        EXPECT_NEAR(window.row(1).gainSlider->getValue(), c.slider, 1e-6);
        EXPECT_EQ(window.text(window.row(1).gain), c.text);
    }
}

TEST_F(Sampler, MovingTheGainSliderSetsTheReversedGain) {
    // Travel 68 .. 146: the handle's left edge at 107 is the middle.
    const int y = SamplerWindow::top(2) + 34;
    // The press at 74 is the centre of the 12-pixel handle at its left end, 68. Moving to 113 puts
    // its edge at 107, and (107 - 68) / 78 = 0.5.
    window.drag(74, 113, y);
    EXPECT_NEAR(window.instrument.slots[0][2].gain, 0.5f, 0.02f);
    // Compares only the tens digit, since a pixel position need not give exactly 50 percent.
    EXPECT_EQ(window.text(window.row(2).gain).substr(0, 6), "vol: 5");
    // x 30 lies left of the track; the slider stops at 0, which is full gain.
    window.drag(113, 30, y);
    EXPECT_FLOAT_EQ(window.instrument.slots[0][2].gain, 1.0f);
    EXPECT_EQ(window.text(window.row(2).gain), "vol: 100 %");
}

TEST_F(Sampler, PitchFactorShownAsSemitonesAndFineSlider) {
    struct Case {
        double factor;
        float selected;  // semitone button value; 13 lights none
        float fine;
        const char* text;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The button is the whole semitones, rounded down, plus 6. The fine slider is 1 minus the
    // rest, measured linearly in the factor: 0.97 is one semitone below 1 (button 5) times 1.0277,
    // and 0.0277 of the step's 0.0595 is 0.465, so the slider stands at 0.535. At 1.5 the whole
    // part is 7, which gives 13, beyond the last button.
    const Case cases[] = {
        {1.5, 13.0f, 0.981f, "pitch: 7.02"},  {0.97, 5.0f, 0.535f, "pitch: -0.53"},
        {1.0, 6.0f, 1.0f, "pitch: 0.00"},     {std::pow(1.0594631, 3.0), 9.0f, 1.0f, "pitch: 3.00"},
        // No playback rate at all is shown as no transposition rather than searched for ever.
        {0.0, 6.0f, 1.0f, "pitch: 0.00"},     {nan, 6.0f, 1.0f, "pitch: 0.00"},
        // Whole semitones made by the buttons come back on their buttons.
        {std::pow(1.0594631, -6.0), 0.0f, 1.0f, "pitch: -6.00"}, {std::pow(1.0594631, 5.0), 11.0f, 1.0f, "pitch: 5.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The slot holds a float, so a whole-semitone factor is rounded here and may land just
        // below its step; the row must still show that step's button with the fine slider at 1.
        window.instrument.slots[0][0].pitch = static_cast<float>(c.factor);
        window.sampler.showInstrument(0);
        const SamplerPanel::Row& row = window.row(0);
        EXPECT_EQ(row.semitones->selectedValue(), c.selected);
        // Exactly one button may be lit, and none for the value 13.
        for (int b = 0; b < 12; ++b) EXPECT_EQ(row.semitones->button(b)->getState(), b == c.selected) << b;
        EXPECT_NEAR(row.fine->getValue(), c.fine, 0.002f);
        EXPECT_EQ(window.text(row.pitch), c.text);
    }
}

TEST_F(Sampler, SemitoneButtonsAndFineSliderSendTheFactor) {
    const int y = SamplerWindow::top(1) + 16;
    // Buttons of 6 pixels from x 66: button 9 is three semitones up.
    window.click(66 + 9 * 6 + 2, y + 3);
    EXPECT_NEAR(window.instrument.slots[0][1].pitch, 1.189207f, 1e-5);
    EXPECT_EQ(window.text(window.row(1).pitch), "pitch: 3.00");
    EXPECT_TRUE(window.row(1).semitones->button(9)->getState());
    EXPECT_FALSE(window.row(1).semitones->button(6)->getState());
    // The fine slider at its left end adds a whole step: 3 + 1 semitones.
    window.drag(185, 120, SamplerWindow::top(1) + 20);
    EXPECT_NEAR(window.instrument.slots[0][1].pitch, std::pow(1.0594631, 4.0), 1e-5);
    EXPECT_EQ(window.text(window.row(1).pitch), "pitch: 4.00");
    // Button 0: six semitones down.
    window.drag(145, 200, SamplerWindow::top(1) + 20);
    window.click(66 + 2, y + 3);
    EXPECT_NEAR(window.instrument.slots[0][1].pitch, std::pow(1.0594631, -6.0), 1e-5);
    EXPECT_EQ(window.text(window.row(1).pitch), "pitch: -6.00");
}

TEST_F(Sampler, NameFieldShowsTheFileNameOrTheError) {
    struct Case {
        const char* file;
        int status;
        const char* text;
        bool orange;
    };
    // The name is what follows the last slash or backslash. A failed file gets the error text only
    // if its path has a folder part; a bare failed name shows "-", like an empty slot.
    const Case cases[] = {
        {"/home/me/samples/kick.wav", 0, "kick.wav", false},
        {"C:\\Samples\\snare.wav", 0, "snare.wav", false},
        {"kick.wav", 0, "kick.wav", false},
        {"/home/me/notes.txt", 999, "error: notes.txt", true},
        {"notes.txt", 999, "-", false},
        {"", 999, "-", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        window.instrument.slots[0][3].file = c.file;
        window.instrument.slots[0][3].status = c.status;
        window.sampler.refreshSamplerRow(3);
        EXPECT_EQ(window.text(window.row(3).name), c.text);
        EXPECT_EQ(window.nameIsOrange(3), c.orange);
    }
}

TEST_F(Sampler, OnButtonSwitchesOnlyAUsableSlot) {
    struct Case {
        const char* what;
        const char* file;
        int status;
        std::vector<int> enabledAfterClicks;
    };
    // Three clicks in a row on the same slot: a loaded one goes on, off and on again, while the
    // others must stay off each time.
    const Case cases[] = {
        {"loaded", "/s/kick.wav", 0, {1, 0, 1}},
        {"empty", "", 999, {0, 0, 0}},
        {"failed", "/s/broken.wav", 999, {0, 0, 0}},
    };
    const int y = SamplerWindow::top(0) + 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window.instrument.slots[0][0] = {c.file, 0, 1.0f, 1.0f, c.status};
        window.sampler.refreshSamplerRow(0);
        for (int expected : c.enabledAfterClicks) {
            window.click(154, y);
            EXPECT_EQ(window.instrument.slots[0][0].enabled, expected);
            // The button has to show the slot's state, even when the click was refused and the
            // slot stayed off.
            EXPECT_EQ(window.row(0).on->getState(), expected != 0);
        }
    }
}

TEST_F(Sampler, LoadingSwitchesTheSlotOnOnlyWhenTheFileIsUsable) {
    // 3997 characters in all, to check that a very long path still yields its short file name.
    const std::string longPath = "/" + std::string(3990, 'a') + "/b.wav";
    window.instrument.failingPaths = {"/samples", "/samples/notes.txt", longPath};
    struct Case {
        std::string path;
        int enabled;
        const char* text;
    };
    // The cases share slot 2 and run in order: the first switches it on, so the second also shows
    // that a failed load switches it off. "/samples" fails as a path of its own although the
    // usable file lies below it.
    const Case cases[] = {
        {"/samples/pad.wav", 1, "pad.wav"},
        {"/samples/notes.txt", 0, "error: notes.txt"},
        {"/samples", 0, "error: samples"},
        {longPath, 0, "error: b.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        window.sampler.loadSample(c.path, 2);
        // The path is kept in the slot even when loading fails, since the error text is made from
        // it.
        EXPECT_EQ(window.instrument.slots[0][2].file, c.path);
        EXPECT_EQ(window.instrument.slots[0][2].enabled, c.enabled);
        EXPECT_EQ(window.row(2).on->getState(), c.enabled != 0);
        EXPECT_EQ(window.text(window.row(2).name), c.text);
    }
    // An empty path (a dialog without a choice) changes nothing.
    window.sampler.loadSample("", 2);
    // Still the path from the last case above.
    EXPECT_EQ(window.instrument.slots[0][2].file, longPath);
}

TEST_F(Sampler, ADroppedFileLoadsIntoTheBandsSlotOfTheShownInstrument) {
    window.sampler.showInstrument(3);
    gui::DropItems items;
    items.items = {"/samples/loop.flac"};
    // 0.6 * 211 is 126 in whole pixels, in the third quarter of the panel's height and so in slot
    // 2.
    EXPECT_TRUE(window.getFrame()->drop(items, {100, static_cast<int>(0.6 * 211)}));
    EXPECT_EQ(window.instrument.slots[3][2].file, "/samples/loop.flac");
    EXPECT_EQ(window.instrument.slots[3][2].enabled, 1);
    // The same slot of instrument 0 must stay empty, as instrument 3 is the one shown.
    EXPECT_EQ(window.instrument.slots[0][2].file, "");
    EXPECT_EQ(window.text(window.row(2).name), "loop.flac");
}

TEST_F(Sampler, RowsFollowTheShownInstrument) {
    // The fields are file, enabled, pitch, gain and status, so 1.5 is the pitch (7.02 semitones)
    // and 0.25 the gain.
    window.instrument.slots[2][1] = {"/s/hat.wav", 1, 1.5f, 0.25f, 0};
    window.instrument.slots[2][2] = {"/s/broken.wav", 0, 0.97f, 0.8f, 999};
    window.sampler.showInstrument(2);
    window.getFrame()->redrawAll();
    EXPECT_TRUE(window.writeScreenshot(editortest::renderPath("sampler-rows.png")));
    EXPECT_EQ(window.text(window.row(1).name), "hat.wav");
    EXPECT_TRUE(window.row(1).on->getState());
    EXPECT_EQ(window.text(window.row(1).gain), "vol: 25 %");
    EXPECT_EQ(window.text(window.row(1).pitch), "pitch: 7.02");
    window.sampler.showInstrument(0);
    // Back to an untouched instrument: nothing of instrument 2 may remain in the rows.
    EXPECT_EQ(window.text(window.row(1).name), "-");
    EXPECT_FALSE(window.row(1).on->getState());
    EXPECT_EQ(window.text(window.row(1).gain), "vol: 100 %");
}

// The dialog is a program of the test's own that records its arguments and answers a file.
struct SampleDialog : Sampler {
    // The process id keeps test processes that run at the same time out of each other's folders.
    fs::path folder = fs::path(BRUNAVEL_BINARY_DIR) / "test-tmp" / ("sampler-dialog-" + std::to_string(getpid()));
    void SetUp() override {
        Sampler::SetUp();
        fs::create_directories(folder);
        std::ofstream(folder / "chosen.wav") << "RIFF";
    }
    void TearDown() override {
        // The variable belongs to the whole process; left set, it would point later tests at a
        // deleted script.
        unsetenv("BRUNAVEL_FILE_DIALOG");
        fs::remove_all(folder);
    }
    // Writes a dialog that first saves its arguments, one per line, and then runs body, whose
    // output and exit status are the answer. The stream is a temporary that closes at the end of
    // its statement, so the script is complete before it is made executable.
    void script(const std::string& body) {
        const fs::path path = folder / "dialog.sh";
        std::ofstream(path) << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '" << (folder / "args").string()
                            << "'\n" << body << "\n";
        fs::permissions(path, fs::perms::owner_all);
        setenv("BRUNAVEL_FILE_DIALOG", path.c_str(), 1);
    }
    // Idles the window as the host does until the dialog has run and a while after.
    void idleUntilDone() {
        // The args file shows that the script has started, not that its answer has been handled,
        // so 40 more rounds of about 5 ms follow. Without the file, the loop gives up after 400
        // rounds, about 2 seconds.
        int after = 40;
        for (int i = 0; i < 400 && after > 0; ++i) {
            window.idle();
            if (fs::exists(folder / "args")) --after;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    std::string arguments() {
        // If the file was never written, the stream fails and the result is an empty string.
        std::ifstream in(folder / "args");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(SampleDialog, LoadButtonOpensTheDialogForItsSlot) {
    script("echo '" + (folder / "chosen.wav").string() + "'");
    // Instrument 1 and row 2 count from zero, while the dialog's title counts from one:
    // "Instrument 2, Sampler 3".
    window.sampler.showInstrument(1);
    window.click(198, SamplerWindow::top(2) + 5);
    idleUntilDone();
    EXPECT_EQ(window.instrument.slots[1][2].file, (folder / "chosen.wav").string());
    EXPECT_EQ(window.instrument.slots[1][2].enabled, 1);
    EXPECT_EQ(window.text(window.row(2).name), "chosen.wav");
    const std::string args = arguments();
    // The line break in the pattern makes the argument end right after the slot number.
    EXPECT_NE(args.find("--title=Sample for Instrument 2, Sampler 3\n"), std::string::npos) << args;
    EXPECT_NE(args.find("*.wav *.WAV"), std::string::npos) << args;
    EXPECT_NE(args.find("*.flac *.FLAC"), std::string::npos) << args;
}

TEST_F(SampleDialog, CancelledDialogLoadsNothing) {
    // Exits with a failure and prints no path, as a dialog closed without a choice; slot and name
    // field must stay as they were.
    script("exit 1");
    window.click(198, SamplerWindow::top(0) + 5);
    idleUntilDone();
    EXPECT_EQ(window.instrument.slots[0][0].file, "");
    EXPECT_EQ(window.text(window.row(0).name), "-");
}

}  // namespace
