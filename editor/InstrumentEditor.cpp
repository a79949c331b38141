#include "editor/InstrumentEditor.h"

#include <cstring>

#include "editor/EditorFrame.h"
#include "editor/RangeSlider.h"
#include "editor/TitledPanel.h"
#include "editor/ValueLabel.h"
#include "platform/gui/CControl.h"
#include "resources/EditorBitmaps.h"

namespace {

// Shown where the background picture is missing.
constexpr gui::CColor kPlainBackground{28, 30, 36};

// Every picture the window uses, loaded when it opens and released when it closes.
constexpr int kBitmapIds[] = {108, 156, 132, 139, 142, 133, 134, 140, 131, 136, 154, 110, 111, 115, 116,
                              113, 114, 120, 150, 117, 119, 124, 125, 159, 147, 148, 146, 149, 153};

constexpr int kSingleTrack = 110;
constexpr int kSingleHandle = 111;
constexpr int kLowTrack = 115;
constexpr int kLowHandle = 116;
constexpr int kHighTrack = 113;
constexpr int kHighHandle = 114;
constexpr int kDisplayPatch = 153;
constexpr int kSingleSliderWidth = 90;
constexpr int kSingleSliderHeight = 12;
constexpr int kDisplayFontSize = 10;
constexpr int kTitleSize = 12;

struct PanelPlace {
    InstrumentEditor::Panel panel;
    const char* title;
    int x;
    int y;
    int bitmap;
};

// In the order of creation, which is also the drawing order.
constexpr PanelPlace kPanelPlaces[InstrumentEditor::kPanelCount] = {
    {InstrumentEditor::rhythm, "Rhythm", 30, 270, 139},
    {InstrumentEditor::loop, "Loop", 30, 354, 142},
    {InstrumentEditor::synthesizer, "Synthesizer", 274, 46, 133},
    {InstrumentEditor::sampler, "Sampler", 274, 225, 134},
    {InstrumentEditor::filter, "Filter", 531, 46, 131},
    {InstrumentEditor::panorama, "Panorama", 274, 452, 140},
    {InstrumentEditor::chorus, "Chorus", 531, 225, 136},
    {InstrumentEditor::scale, "Scale", 30, 46, 132},
    {InstrumentEditor::titleStrip, nullptr, 0, 0, 156},
    {InstrumentEditor::reverb, "Reverb", 531, 385, 154},
};

// The message box.
constexpr gui::CRect kMessageRect{100, 100, 500, 150};
constexpr int kMessageFontSize = 22;

int pictureWidth(const gui::CBitmap* b) { return b ? b->getWidth() : 0; }
int pictureHeight(const gui::CBitmap* b) { return b ? b->getHeight() : 0; }

}  // namespace

InstrumentEditor::InstrumentEditor(AudioEffect* effect, EditorInstrument* instrument,
                                   gui::BitmapResourceTable pictures)
    : AEffGUIEditor(effect, kWidth, kHeight, pictures), instrument(instrument) {
    if (instrument) instrument->getParameterLayout(layout);
}

InstrumentEditor::InstrumentEditor(AudioEffect* effect, EditorInstrument* instrument)
    : InstrumentEditor(effect, instrument, editorBitmaps()) {}

InstrumentEditor::~InstrumentEditor() { InstrumentEditor::close(); }

void InstrumentEditor::loadBitmaps() {
    bitmaps.clear();
    for (int id : kBitmapIds) bitmaps.push_back(std::make_unique<gui::CBitmap>(bitmapTable(), id));
}

gui::CBitmap* InstrumentEditor::bitmap(int id) const {
    for (const auto& b : bitmaps) {
        if (b->getResourceId() == id) return b.get();
    }
    return nullptr;
}

bool InstrumentEditor::open(void* parentWindow) {
    if (!AEffGUIEditor::open(parentWindow)) return false;
    loadBitmaps();
    currentInstrument = 0;

    // The window keeps its size when the background picture is missing, so hosts
    // that asked for the rectangle before opening get what they were told.
    auto* frame = new EditorFrame({0, 0, kWidth, kHeight}, this);
    frame->setBackgroundColor(kPlainBackground);
    if (gui::CBitmap* background = bitmap(kBackgroundBitmap); background->isLoaded())
        frame->setBackground(background);

    groupCount = 0;
    lastDisplayMade = nullptr;
    for (const PanelPlace& place : kPanelPlaces) {
        gui::CBitmap* picture = bitmap(place.bitmap);
        const gui::CRect rect{place.x, place.y, place.x + pictureWidth(picture), place.y + pictureHeight(picture)};
        auto* panel = new TitledPanel(rect, picture, place.title, kTitleColor, kTitleSize);
        frame->addView(panel);
        panels[place.panel] = panel;
    }
    // The strip is drawn straight into the window: it holds only a few small switches.
    panels[titleStrip]->useOffscreen(false);
    return showFrame(frame);
}

void InstrumentEditor::close() {
    if (gui::CFrame* frame = getFrame()) frame->setModalView(nullptr);
    messageState.store(kNoMessage, std::memory_order_release);
    AEffGUIEditor::close();
    panels.fill(nullptr);
    for (SliderGroup& g : groups) g.controls.clear();
    lastDisplayMade = nullptr;
    bitmaps.clear();
}

void InstrumentEditor::idle() {
    AEffGUIEditor::idle();
    showPendingMessage();
}

void InstrumentEditor::setParameter(int index, float value) {
    lastIndex = index;
    lastValue = value;
}

void InstrumentEditor::valueChanged(gui::CControl* control) {
    const int32_t tag = control->getTag();
    if (tag >= 0 && tag < kFirstCommandTag && instrument) instrument->setParameterAutomated(tag, control->getValue());
}

void InstrumentEditor::setNoteRange(int offset, int count) {
    noteOffset_ = offset;
    noteCount_ = count;
}

void InstrumentEditor::showMessage(const char* text) {
    if (!text) return;
    int expected = kNoMessage;
    if (!messageState.compare_exchange_strong(expected, kWritingMessage, std::memory_order_acquire)) return;
    std::strncpy(messageText, text, kMessageSize - 1);
    messageText[kMessageSize - 1] = '\0';
    messageState.store(kMessageReady, std::memory_order_release);
}

void InstrumentEditor::showPendingMessage() {
    gui::CFrame* frame = getFrame();
    if (!frame || messageState.load(std::memory_order_acquire) != kMessageReady) return;
    messageState.store(kMessageShown, std::memory_order_relaxed);
    frame->setModalView(new ValueLabel(kMessageRect, gui::kBlackCColor, gui::kWhiteCColor, kMessageFontSize, 0, 0,
                                       messageText));
}

std::string InstrumentEditor::message() const {
    const int state = messageState.load(std::memory_order_acquire);
    return state == kMessageReady || state == kMessageShown ? std::string(messageText) : std::string();
}

gui::CViewContainer* InstrumentEditor::holder(gui::CViewContainer* container) {
    return container ? container : getFrame();
}

int InstrumentEditor::appendGroup(int32_t firstTag, int32_t step, std::vector<gui::CControl*> controls) {
    SliderGroup& g = groups[groupCount];
    g.firstTag = firstTag;
    g.count = static_cast<int32_t>(controls.size());
    g.step = step;
    g.controls = std::move(controls);
    return groupCount++;
}

int InstrumentEditor::addRangePairs(int count, gui::CViewContainer* container, int32_t firstTag, int x, int y) {
    gui::CViewContainer* parent = holder(container);
    if (groupCount >= kMaxGroups || !parent || count < 0) return -1;
    std::vector<gui::CControl*> controls;
    RangeSlider* low = nullptr;
    for (int i = 0; i < count; ++i) {
        const bool isLow = i % 2 == 0;
        gui::CBitmap* track = bitmap(isLow ? kLowTrack : kHighTrack);
        gui::CBitmap* handle = bitmap(isLow ? kLowHandle : kHighHandle);
        const int w = pictureWidth(track);
        const int h = pictureHeight(track);
        auto* slider = new RangeSlider({x, y + i * h, x + w, y + (i + 1) * h}, this, firstTag + i, x,
                                       x + w - pictureWidth(handle), handle, track);
        if (isLow) {
            low = slider;
        } else {
            slider->setLowPartner(low);
            low->setHighPartner(slider);
        }
        parent->addView(slider);
        slider->setValue(instrument ? instrument->getParameter(firstTag + i) : 0.0f);
        controls.push_back(slider);
    }
    return appendGroup(firstTag, 1, std::move(controls));
}

int InstrumentEditor::addSliders(int count, gui::CViewContainer* container, int32_t firstTag, int x, int y,
                                 int32_t step, bool reversed) {
    gui::CViewContainer* parent = holder(container);
    if (groupCount >= kMaxGroups || !parent || count < 0) return -1;
    std::vector<gui::CControl*> controls;
    for (int i = 0; i < count; ++i) {
        const int row = reversed ? count - 1 - i : i;
        const int top = y + row * kSingleSliderHeight;
        const int32_t tag = firstTag + i * step;
        auto* slider = new RangeSlider({x, top, x + kSingleSliderWidth, top + kSingleSliderHeight}, this, tag, x,
                                       x + kSingleSliderWidth - kSingleSliderHeight, bitmap(kSingleHandle),
                                       bitmap(kSingleTrack));
        parent->addView(slider);
        slider->setValue(instrument ? instrument->getParameter(tag) : 0.0f);
        controls.push_back(slider);
    }
    return appendGroup(firstTag, step, std::move(controls));
}

void InstrumentEditor::addDisplays(gui::CViewContainer* container, int group, bool paired, int width,
                                   float maximum, const char* unit, bool integer, int which) {
    gui::CViewContainer* parent = holder(container);
    if (group < 0 || group >= groupCount || !parent) return;
    const std::vector<gui::CControl*>& controls = groups[group].controls;
    const int count = static_cast<int>(controls.size());
    const int stride = paired ? 2 : 1;
    for (int k = 0; k < count; k += stride) {
        if (which >= 0 && k != which) continue;
        auto* slider = static_cast<RangeSlider*>(controls[k]);
        RangeSlider* partner = paired && k + 1 < count ? static_cast<RangeSlider*>(controls[k + 1]) : nullptr;
        ValueLabel* display = slider->createDisplay(partner, width, maximum, integer, unit,
                                                    bitmap(kDisplayPatch), kValueTextColor, kDisplayFontSize);
        display->updateText();
        parent->addView(display);
        lastDisplayMade = display;
    }
}
