// The editor base: a fixed-size frame shown in a child window of the host's window.
// A subclass's open calls this open first, builds its frame, and hands it to
// showFrame. The host's idle calls drain the window's events, poll the file dialog
// and redraw only what became dirty. Nothing reaches the window system before open.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/gui/BitmapResource.h"
#include "platform/gui/CFileSelector.h"
#include "platform/vst/AEffEditor.h"

namespace gui {

class CFrame;
class FrameWindow;

class AEffGUIEditor : public AEffEditor {
public:
    // The window's size is fixed: width x height. bitmaps is where CBitmaps come from.
    AEffGUIEditor(AudioEffect* effect, int width, int height, BitmapResourceTable bitmaps);
    ~AEffGUIEditor() override;

    bool getRect(vst::ERect** rect) override;
    // Closes an open window first; false without a parent window.
    bool open(void* parentWindow) override;
    void close() override;
    void idle() override;
    bool hasWindow() const override { return true; }

    // Every parameter change of the effect; the window reflects it in its controls.
    virtual void setParameter(int index, float value);

    CFrame* getFrame() const { return frame.get(); }
    // Whether the frame is in a live window (not off-screen, not lost with its parent).
    bool isShowing() const { return window != nullptr; }
    const BitmapResourceTable& bitmapTable() const { return bitmaps; }
    int width() const { return rect.right; }
    int height() const { return rect.bottom; }

    // Renders the editor's frame into a PNG file with no window: the open frame,
    // or one built for the picture and closed again.
    bool writeScreenshot(const std::string& path);
    // Opens the editor with its frame in memory only, no window (screenshots, tests).
    bool openOffscreen();

    // Runs the file dialog; onChosen gets the chosen path on the user-interface thread
    // at a later idle. False when a dialog is already open or none could be started.
    bool runFileSelector(const FileSelectRequest& request, std::function<void(const std::string&)> onChosen);

protected:
    // Takes the frame built in open and shows it; false (and the frame is gone) when
    // no window could be made in the parent.
    bool showFrame(CFrame* newFrame);

private:
    vst::ERect rect;
    BitmapResourceTable bitmaps;
    std::unique_ptr<CFrame> frame;
    std::unique_ptr<FrameWindow> window;
    CFileSelector fileSelector;
    std::function<void(const std::string&)> onFileChosen;
    bool offscreen = false;
};

}  // namespace gui
