#include "platform/gui/windows/Win32Window.h"

#include <windowsx.h>

#include <cstdio>
#include <string>

#include "platform/gui/AEffGUIEditor.h"
#include "platform/gui/CFrame.h"
#include "platform/gui/MouseButtons.h"
#include "platform/os/WidePath.h"

namespace gui {
namespace {

constexpr UINT_PTR kIdleTimer = 1;
constexpr UINT kIdleMilliseconds = 25;

// The plug-in's own module (not the host's): window classes belong to it.
HINSTANCE thisModule() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&thisModule), &module);
    return module;
}

// The class is registered while a window of ours exists: a class left registered
// would outlive the module when the host unloads it and point into freed code.
// The module's address in the name keeps two copies of the plug-in apart.
class WindowClass {
public:
    static const wchar_t* acquire(WNDPROC procedure) {
        if (users++ == 0) {
            name = L"BrunavelEditor" + std::to_wstring(reinterpret_cast<uintptr_t>(thisModule()));
            WNDCLASSEXW c{};
            c.cbSize = sizeof c;
            c.lpfnWndProc = procedure;
            c.hInstance = thisModule();
            c.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
            c.lpszClassName = name.c_str();
            // No background brush: every pixel is painted from the back buffer, without flicker.
            if (!RegisterClassExW(&c)) {
                --users;
                return nullptr;
            }
        }
        return name.c_str();
    }
    static void release() {
        if (--users == 0) UnregisterClassW(name.c_str(), thisModule());
    }

private:
    static inline int users = 0;
    static inline std::wstring name;
};

int modifiers(WPARAM keys) { return ((keys & MK_SHIFT) ? kShift : 0) | ((keys & MK_CONTROL) ? kControl : 0); }

int heldButtons(WPARAM keys) {
    return ((keys & MK_LBUTTON) ? kLButton : 0) | ((keys & MK_MBUTTON) ? kMButton : 0) |
           ((keys & MK_RBUTTON) ? kRButton : 0) | modifiers(keys);
}

bool anyButton(WPARAM keys) { return (keys & (MK_LBUTTON | MK_MBUTTON | MK_RBUTTON)) != 0; }

}  // namespace

std::unique_ptr<FrameWindow> FrameWindow::open(void* parent, CFrame& frame) {
    return Win32Window::open(static_cast<HWND>(parent), frame);
}

std::unique_ptr<Win32Window> Win32Window::open(HWND parent, CFrame& frame) {
    if (!IsWindow(parent)) {
        std::fprintf(stderr, "editor: the host's window handle is no window\n");
        return nullptr;
    }
    const wchar_t* className = WindowClass::acquire(&Win32Window::procedure);
    if (!className) return nullptr;
    std::unique_ptr<Win32Window> result(new Win32Window(frame));
    const CRect size = frame.getViewSize();
    // The window finds its object from the creation parameter on its first message.
    CreateWindowExW(0, className, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, size.width(), size.height(),
                    parent, nullptr, thisModule(), result.get());
    if (!result->window) {
        std::fprintf(stderr, "editor: no child window could be made in the host's window\n");
        WindowClass::release();
        return nullptr;
    }
    DragAcceptFiles(result->window, TRUE);
    SetTimer(result->window, kIdleTimer, kIdleMilliseconds, nullptr);
    return result;
}

Win32Window::~Win32Window() {
    if (window) {
        KillTimer(window, kIdleTimer);
        if (dragging) ReleaseCapture();
        // No message reaches this object any more, not even those of the destruction.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        DestroyWindow(window);
    }
    WindowClass::release();
}

LRESULT CALLBACK Win32Window::procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<Win32Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->window = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    return self ? self->handle(message, wParam, lParam) : DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT Win32Window::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND hwnd = window;
    switch (message) {
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        paint();
        return 0;
    case WM_LBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MOUSEMOVE:
        mouse(message, wParam, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_CAPTURECHANGED:
        // Taken away mid-drag (another window grabbed the mouse): the drag ends where it was.
        if (dragging && reinterpret_cast<HWND>(lParam) != hwnd) endDrag(lastPoint, 0);
        return 0;
    case WM_MOUSEWHEEL: {
        POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};  // on the screen
        ScreenToClient(hwnd, &at);
        const float notches = static_cast<float>(GET_WHEEL_DELTA_WPARAM(wParam)) / WHEEL_DELTA;
        frame.wheel({at.x, at.y}, notches, modifiers(GET_KEYSTATE_WPARAM(wParam)));
        return 0;
    }
    // Keys are the host's (its shortcuts, its transport), also while we have the focus.
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_CHAR:
        return SendMessageW(GetParent(hwnd), message, wParam, lParam);
    case WM_DROPFILES:
        dropFiles(reinterpret_cast<HDROP>(wParam));
        return 0;
    case WM_TIMER:
        if (wParam != kIdleTimer) break;
        // The idle may close the editor and with it this window: nothing of this object after it.
        if (AEffGUIEditor* editor = frame.getEditor()) editor->idle();
        return 0;
    case WM_NCDESTROY:
        // The host destroyed its window, and ours with it: the window is lost.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        window = nullptr;
        dragging = false;
        break;
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

void Win32Window::mouse(UINT message, WPARAM wParam, CPoint where) {
    lastPoint = where;
    switch (message) {
    case WM_MOUSEMOVE:
        frame.mouseMoved(where, heldButtons(wParam));
        return;
    case WM_LBUTTONUP:
    case WM_MBUTTONUP:
    case WM_RBUTTONUP: {
        // As on X11, the buttons of a release still count the one released.
        const int released = message == WM_LBUTTONUP ? kLButton : message == WM_MBUTTONUP ? kMButton : kRButton;
        if (!anyButton(wParam) && dragging)
            endDrag(where, heldButtons(wParam) | released);
        else
            frame.mouseUp(where, heldButtons(wParam) | released);
        return;
    }
    default:
        // The wheel is sent to the window with the focus; the host's keys are passed back
        // to it above. The capture keeps a drag's motion and release coming from outside.
        SetFocus(window);
        if (!dragging) SetCapture(window);
        dragging = true;
        frame.mouseDown(where, heldButtons(wParam));
        return;
    }
}

void Win32Window::endDrag(CPoint where, int buttons) {
    dragging = false;
    if (GetCapture() == window) ReleaseCapture();
    frame.mouseUp(where, buttons);
}

void Win32Window::push(const std::vector<CRect>& areas) {
    if (!window) return;
    for (const CRect& area : areas) {
        const RECT r{area.left, area.top, area.right, area.bottom};
        InvalidateRect(window, &r, FALSE);
    }
}

void Win32Window::paint() {
    PAINTSTRUCT ps;
    const HDC dc = BeginPaint(window, &ps);
    const PixelBuffer& buffer = frame.getBackBuffer();
    const CRect area = CRect{ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right, ps.rcPaint.bottom}.intersect(
        {0, 0, buffer.width(), buffer.height()});
    if (!area.isEmpty()) {
        // The rows of the area as a top-down picture of their own, so that no source
        // offset has to be read against the picture's orientation.
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = buffer.stride() / 4;
        info.bmiHeader.biHeight = -area.height();
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        SetDIBitsToDevice(dc, area.left, area.top, static_cast<DWORD>(area.width()),
                          static_cast<DWORD>(area.height()), area.left, 0, 0, static_cast<UINT>(area.height()),
                          buffer.pixels() + area.top * buffer.stride(), &info, DIB_RGB_COLORS);
    }
    EndPaint(window, &ps);
}

// Only the first file counts, as with the Linux drops; a folder or a file that cannot be
// read is handed on too, so that the panel says it could not load it.
void Win32Window::dropFiles(HDROP drop) {
    POINT at{};
    DragQueryPoint(drop, &at);
    std::wstring path;
    if (DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) > 0) {
        path.resize(DragQueryFileW(drop, 0, nullptr, 0));
        DragQueryFileW(drop, 0, path.data(), static_cast<UINT>(path.size() + 1));
    }
    DragFinish(drop);
    const CPoint where{at.x, at.y};
    if (!path.empty() && frame.acceptsDropAt(where)) frame.drop({DropItems::kFilePaths, {os::utf8(path)}}, where);
}

}  // namespace gui
