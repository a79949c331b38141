/*
 * Builds and tears down the editor around two owned objects, the frame and the window that shows
 * it. Off-screen use takes the same way through open and showFrame but stops before a window is
 * made, so a frame without a window is a valid state that idle still redraws.
 */
#include "platform/gui/AEffGUIEditor.h"

#include <cstdint>

#include "platform/gui/CFrame.h"
#include "platform/gui/FrameWindow.h"

namespace gui {

// The rectangle's order is top, left, bottom, right, which is why height comes before width.
AEffGUIEditor::AEffGUIEditor(AudioEffect* effect, int width, int height, BitmapResourceTable bitmaps)
    : AEffEditor(effect), rect{0, 0, static_cast<int16_t>(height), static_cast<int16_t>(width)}, bitmaps(bitmaps) {}

AEffGUIEditor::~AEffGUIEditor() { AEffGUIEditor::close(); }

bool AEffGUIEditor::getRect(vst::ERect** out) {
    *out = &rect;
    return true;
}

bool AEffGUIEditor::open(void* parentWindow) {
    if (isOpen() || frame) close();
    if (!parentWindow && !offscreen) return false;
    return AEffEditor::open(parentWindow);
}

bool AEffGUIEditor::showFrame(CFrame* newFrame) {
    frame.reset(newFrame);
    frame->redrawAll();
    if (offscreen) return true;
    window = FrameWindow::open(systemWindow, *frame);
    if (!window) {
        frame.reset();
        AEffEditor::close();
        return false;
    }
    return true;
}

void AEffGUIEditor::close() {
    fileSelector.cancel();
    onFileChosen = nullptr;
    // The window was opened on a reference to the frame, so it has to go first.
    window.reset();
    frame.reset();
    AEffEditor::close();
}

void AEffGUIEditor::idle() {
    if (!frame) return;
    if (window && !window->pumpEvents()) {
        // The host destroyed our parent or the window system's connection broke: nothing more to draw
        // into until the host closes the editor.
        window.reset();
    }
    if (fileSelector.isRunning()) {
        const auto path = fileSelector.poll();
        // The callback may close the editor, which clears onFileChosen: call a copy.
        if (auto chosen = onFileChosen; path && chosen) chosen(*path);
    }
    if (!frame) return;  // a callback may have closed the editor
    const auto areas = frame->idle();
    if (window) window->push(areas);
}

void AEffGUIEditor::setParameter(int, float) {}

bool AEffGUIEditor::writeScreenshot(const std::string& path) {
    if (frame) return frame->writePng(path);
    // The virtual open lets a subclass build its frame here; the test of frame covers one that
    // built none.
    const bool written = openOffscreen() && frame && frame->writePng(path);
    close();
    return written;
}

bool AEffGUIEditor::openOffscreen() {
    // Raised only for the length of the open call, in which both open and showFrame read it.
    offscreen = true;
    const bool built = open(nullptr);
    offscreen = false;
    return built;
}

bool AEffGUIEditor::runFileSelector(const FileSelectRequest& request,
                                    std::function<void(const std::string&)> onChosen) {
    if (!frame || fileSelector.isRunning()) return false;
    if (!fileSelector.run(request)) return false;
    // Stored only once the dialog runs, so a refused request leaves the earlier callback alone.
    onFileChosen = std::move(onChosen);
    return true;
}

}  // namespace gui
