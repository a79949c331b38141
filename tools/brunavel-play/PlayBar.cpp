/*
 * Lays out a row of buttons and ties them to the controller in both directions. A click or wheel
 * step arrives in valueChanged, which calls the controller and then refreshes the labels from its
 * state; idle refreshes them too, so changes made elsewhere also show. The button array is filled
 * by open, and refresh must not run before that.
 */
#include "tools/brunavel-play/PlayBar.h"

#include <cmath>
#include <cstdio>

#include "platform/gui/CFrame.h"
#include "tools/brunavel-play/BarButton.h"

namespace {

constexpr gui::CColor kBarColor{34, 36, 41, 255};
constexpr int kGap = 6;
constexpr int kMargin = 4;

const std::vector<gui::FileSelectRequest::FileType> kPresetTypes = {
    {"Presets", {"fxp", "fxb"}}, {"Programs", {"fxp"}}, {"Banks", {"fxb"}}};

}  // namespace

PlayBar::PlayBar(PlayController& controller, int width, std::function<void(int x)> onPresetMenu)
    : AEffGUIEditor(nullptr, width, kHeight, {}), controller_(controller), onPresetMenu_(std::move(onPresetMenu)) {}

bool PlayBar::open(void* parentWindow) {
    if (!AEffGUIEditor::open(parentWindow)) return false;
    auto* frame = new gui::CFrame({0, 0, width(), kHeight}, this);
    frame->setBackgroundColor(kBarColor);
    const struct {
        Tag tag;
        int width;
        const char* label;
        bool wheel;
    } layout[] = {
        {kPlay, 64, "", false},   {kSlower, 24, "-", false}, {kTempo, 76, "", true},
        {kFaster, 24, "+", false},    {kPreset, 150, "", true},  {kOpen, 60, "Open...", false},
        {kSave, 60, "Save...", false}, {kSeed, 120, "", false},   {kRecord, 84, "", false},
    };
    int x = kMargin;
    for (const auto& item : layout) {
        // The tempo's - and + sit right against it.
        const int gap = item.tag == kTempo || item.tag == kFaster ? 1 : (item.tag == kPlay ? 0 : kGap);
        // The row starts at the margin: play spans 4 to 68, minus 74 to 98, the tempo 99 to 175,
        // plus 176 to 200, and record ends at 704.
        x += gap;
        auto* button = new BarButton({x, kMargin, x + item.width, kHeight - kMargin}, this, item.tag, item.label,
                                     item.wheel);
        frame->addView(button);
        // The tag doubles as the index, so refresh and valueChanged name a button by the same
        // constant.
        buttons_[item.tag] = button;
        x += item.width;
    }
    // Several labels start empty in the table and get their text here, before the frame is shown.
    refresh();
    return showFrame(frame);
}

void PlayBar::idle() {
    // Without a frame the bar is not open, and the button pointers may not be usable.
    if (getFrame()) refresh();
    AEffGUIEditor::idle();
}

void PlayBar::refresh() {
    buttons_[kPlay]->setLabel(controller_.playing() ? "\u25a0 Stop" : "\u25b6 Play");
    buttons_[kTempo]->setLabel(std::to_string(int(std::lround(controller_.tempo()))) + " bpm");
    buttons_[kPreset]->setLabel(controller_.presetName() + "  \u25be");
    buttons_[kSeed]->setLabel(controller_.seeded() ? "seed " + std::to_string(controller_.seed()) : "new seed");
    const bool recording = controller_.recording();
    buttons_[kRecord]->setLit(recording);
    buttons_[kRecord]->setLabel(recording ? "\u25cf REC " + std::to_string(controller_.recordedSeconds()) + " s"
                                          : "\u25cf Record");
}

void PlayBar::valueChanged(gui::CControl* control) {
    const float steps = control->getValue();
    switch (control->getTag()) {
    case kPlay:
        controller_.togglePlaying();
        break;
    case kSlower:
        // Rounding first makes the step start from the number on the label: 119.6 reads as 120
        // bpm, and one step down asks for 119.
        controller_.changeTempo(std::round(controller_.tempo()) - 1.0);
        break;
    case kFaster:
        controller_.changeTempo(std::round(controller_.tempo()) + 1.0);
        break;
    case kTempo:
        // Wheel steps are rounded to whole beats; a click brings 0 and so asks for the tempo as
        // displayed.
        controller_.changeTempo(std::round(controller_.tempo()) + std::round(steps));
        break;
    case kPreset:
        // Only a click, with its value of 0, asks for the menu, at the button's left edge.
        if (steps == 0.0f && onPresetMenu_) onPresetMenu_(control->getViewSize().left);
        break;
    case kOpen:
        openPresetDialog();
        break;
    case kSave:
        savePresetDialog();
        break;
    case kSeed:
        controller_.newSeed();
        break;
    case kRecord:
        controller_.toggleRecording();
        break;
    default:
        break;
    }
    // Shows the result at once, not only at the next idle.
    refresh();
}

void PlayBar::openPresetDialog() {
    gui::FileSelectRequest request{"Open a preset", kPresetTypes, "", 4096};
    // The choice is handled after this method has returned, so the captured bar must still exist
    // by then. A failed load goes to stderr.
    runFileSelector(request, [this](const std::string& path) {
        std::string error;
        if (!controller_.loadPreset(path, error)) std::fprintf(stderr, "brunavel-play: %s\n", error.c_str());
    });
}

void PlayBar::savePresetDialog() {
    gui::FileSelectRequest request{"Save the program (.fxp) or the bank (.fxb)", kPresetTypes, "", 4096};
    // The one setting that turns the same request into a save dialog; the path goes to the
    // controller as chosen.
    request.save = true;
    runFileSelector(request, [this](const std::string& path) {
        std::string error;
        if (!controller_.savePreset(path, error)) std::fprintf(stderr, "brunavel-play: %s\n", error.c_str());
    });
}
