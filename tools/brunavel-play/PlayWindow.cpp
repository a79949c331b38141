/*
 * Builds the X window from a bar and, if the plug-in has one, its editor, and drives both from
 * `idle`, which the control thread has to call repeatedly. Keys become controller actions or bar
 * dialogs. The preset menu is a third, temporary part: the bar's callback opens it, and `idle`
 * closes it after a choice or a click elsewhere. The engine and controller are borrowed and must
 * outlive the window.
 */
#include "tools/brunavel-play/PlayWindow.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr uint32_t kSpace = 0x20;
constexpr uint32_t kEscape = 0xff1b;
// With no editor the bar keeps a width that shows all of it.
constexpr int kBarOnlyWidth = 700;

}  // namespace

PlayWindow::PlayWindow(PlayEngine& engine, PlayController& controller) : engine_(engine), controller_(controller) {}

std::unique_ptr<PlayWindow> PlayWindow::open(PlayEngine& engine, PlayController& controller, std::string& error) {
    std::unique_ptr<PlayWindow> window(new PlayWindow(engine, controller));
    host::PluginInstance& plugin = engine.plugin();
    vst::ERect* rect = nullptr;
    // The size is asked for before anything is opened, because the host window is created at its
    // final size. An editor that reports no rectangle is treated as absent.
    const bool hasEditor = (plugin.effect()->flags & vst::effFlagsHasEditor) &&
                           plugin.dispatch(vst::effEditGetRect, 0, 0, &rect) && rect;
    const int editorWidth = hasEditor ? rect->right - rect->left : 0;
    const int editorHeight = hasEditor ? rect->bottom - rect->top : 0;
    const int width = std::max(editorWidth, hasEditor ? 0 : kBarOnlyWidth);
    window->host_ = HostWindow::open(width, PlayBar::kHeight + editorHeight, "brunavel-play");
    if (!window->host_) {
        error = "no window: cannot open the X display (is DISPLAY set?); --no-window plays without one";
        return nullptr;
    }
    PlayWindow* self = window.get();
    // The raw pointer stays valid: the bar belongs to the window, and moving the unique_ptr does
    // not move the object.
    window->bar_ = std::make_unique<PlayBar>(controller, width, [self](int x) { self->showPresetMenu(x); });
    if (!window->bar_->open(reinterpret_cast<void*>(uintptr_t(window->host_->id())))) {
        error = "no window: the bar could not be shown";
        return nullptr;
    }
    if (hasEditor) {
        const uint32_t area = window->host_->addArea(0, PlayBar::kHeight, editorWidth, editorHeight);
        // An editor that fails to open is not fatal; the flag keeps the later idle and close calls
        // away from it.
        window->editorOpen_ =
            area != 0 && plugin.dispatch(vst::effEditOpen, 0, 0, reinterpret_cast<void*>(uintptr_t(area))) != 0;
        if (!window->editorOpen_) std::fprintf(stderr, "brunavel-play: the plug-in's editor could not open\n");
    }
    return window;
}

// Also runs for a window that `open` gave up halfway, so host_ or bar_ may be null here.
// Everything shown inside the host window is closed before host_ itself is destroyed.
PlayWindow::~PlayWindow() {
    closePresetMenu();
    if (editorOpen_) engine_.plugin().dispatch(vst::effEditClose);
    if (bar_) bar_->close();
}

bool PlayWindow::idle() {
    bool clickedOutside = false;
    const bool open = host_->pump([this](uint32_t keysym, bool control) { onKey(keysym, control); },
                                  [&clickedOutside] { clickedOutside = true; });
    bar_->idle();
    if (menu_) {
        // A choice only marks the menu as done, and it is closed here once its own event handling
        // has returned, so it is never destroyed from inside its callback.
        menu_->idle();
        if (menu_->done() || clickedOutside) closePresetMenu();
    }
    if (editorOpen_) engine_.plugin().dispatch(vst::effEditIdle);
    return open;
}

void PlayWindow::onKey(uint32_t keysym, bool control) {
    if (keysym == kEscape) {
        closePresetMenu();
    } else if (control && keysym == 'o') {
        bar_->openPresetDialog();
    } else if (control && keysym == 's') {
        bar_->savePresetDialog();
    } else if (control) {
        return;
    } else if (keysym == kSpace) {
        controller_.togglePlaying();
    } else if (keysym == 'r') {
        controller_.toggleRecording();
    }
}

void PlayWindow::showPresetMenu(int x) {
    // A second press on the bar's preset button closes the menu again.
    if (menu_) {
        closePresetMenu();
        return;
    }
    auto menu = std::make_unique<PresetMenu>(controller_);
    // Added before the menu's area so that it lies beneath it and catches only the clicks that
    // miss the menu.
    clickCatcher_ = host_->addClickCatcher();
    menuArea_ = host_->addArea(x, PlayBar::kHeight, menu->width(), menu->height());
    if (menuArea_ == 0 || !menu->open(reinterpret_cast<void*>(uintptr_t(menuArea_)))) {
        closePresetMenu();
        return;
    }
    // Stored only once it is open, so a non-null menu_ means a menu on screen.
    menu_ = std::move(menu);
}

// Can be called with no menu, or with areas left by a failed opening. The menu closes before the
// area it lives in is removed.
void PlayWindow::closePresetMenu() {
    if (menu_) menu_->close();
    menu_.reset();
    if (menuArea_ != 0) host_->removeArea(menuArea_);
    if (clickCatcher_ != 0) host_->removeArea(clickCatcher_);
    menuArea_ = clickCatcher_ = 0;
}
