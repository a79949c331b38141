/*
 * Runs a test's editor in a popup window with a message loop. The window's user data points to the
 * TestHostWindow, through which the window procedure reaches its callbacks. A timer drives idle
 * and looks for the quit file; once that exists, the window is destroyed, close is called and the
 * loop ends.
 */
#include "TestHostWindow.h"

#include <cstdio>
#include <filesystem>

namespace {

constexpr int kHostX = 50;
constexpr int kHostY = 50;
constexpr UINT_PTR kIdleTimer = 1;
constexpr UINT kIdleMilliseconds = 20;

LRESULT CALLBACK hostProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* host = reinterpret_cast<TestHostWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // `host` is null for messages sent while the window is still being created.
    if (message == WM_TIMER && wParam == kIdleTimer && host) {
        host->idle();
        std::error_code error;
        if (std::filesystem::exists(host->quitFile, error)) DestroyWindow(window);
        return 0;
    }
    // The children are gone by WM_NCDESTROY, not yet at WM_DESTROY.
    if ((message == WM_DESTROY || message == WM_NCDESTROY) && host &&
        host->closeAfterWindow == (message == WM_NCDESTROY)) {
        // With closeAfterWindow false only WM_DESTROY gets here (false == false), with true only
        // WM_NCDESTROY, so close runs once.
        KillTimer(window, kIdleTimer);
        host->close();
        PostQuitMessage(0);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int TestHostWindow::run() {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW c{};
    c.cbSize = sizeof c;
    c.lpfnWndProc = hostProcedure;
    c.hInstance = instance;
    c.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    c.lpszClassName = L"BrunavelTestHost";
    RegisterClassExW(&c);
    // The Linux side finds the window by this title.
    const HWND window = CreateWindowExW(0, c.lpszClassName, L"Brunavel test host", WS_POPUP | WS_VISIBLE, kHostX,
                                        kHostY, width, height, nullptr, nullptr, instance, nullptr);
    if (!window) return 2;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    if (!open(window)) {
        std::fprintf(stderr, "the editor did not open\n");
        // Without the pointer, DestroyWindow can't lead to close for an editor that never opened.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        DestroyWindow(window);
        return 2;
    }
    // Started only after open succeeded, so idle has an open editor from its first tick.
    SetTimer(window, kIdleTimer, kIdleMilliseconds, nullptr);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
