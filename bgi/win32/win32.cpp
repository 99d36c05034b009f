// win32.cpp - backend hooks on a Win32 window (GDI).
//
// The canvas is shown 1:1 at the client area's top-left as an 8-bit DIB with
// the 16-colour palette; WM_PAINT repaints it from the canvas. Characters
// come from WM_CHAR as bytes of the system's ANSI code page (Windows-1250 on
// a Polish system), the twenty keys without a character from WM_KEYDOWN (win32_keys.*).
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "device.h"
#include "pacer.h"
#include "win32_keys.h"

static_assert(bgi::vk::kUp == VK_UP && bgi::vk::kPrior == VK_PRIOR && bgi::vk::kClear == VK_CLEAR &&
                  bgi::vk::kInsert == VK_INSERT && bgi::vk::kDelete == VK_DELETE && bgi::vk::kF1 == VK_F1 &&
                  bgi::vk::kF9 == VK_F9,
              "the key table's virtual-key codes are winuser.h's");

namespace bgi {
namespace {

HWND g_win = nullptr;
struct {
    BITMAPINFOHEADER header;
    RGBQUAD colours[16];
} g_bmi;
Pacer g_pacer;
const wchar_t kClass[] = L"LissajousBgiWindow";

[[noreturn]] void fail(const char *what) {
    std::fprintf(stderr, "%s: cannot open the graphics window: %s (error %lu)\n", program_name(), what,
                 GetLastError());
    std::fflush(stderr);
    std::exit(1);
}

void blit(HDC dc) {
    const Canvas &c = dev.canvas;
    SetDIBitsToDevice(dc, 0, 0, c.w, c.h, 0, 0, 0, c.h, c.px, reinterpret_cast<const BITMAPINFO *>(&g_bmi),
                      DIB_RGB_COLORS);
}

void present() {
    if (!g_win) return;
    HDC dc = GetDC(g_win);
    blit(dc);
    ReleaseDC(g_win, dc);
    g_pacer.shown();
}

LRESULT CALLBACK window_proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_CLOSE: std::exit(0);  // close box, Alt+F4, system menu
        case WM_ERASEBKGND: return 1;  // WM_PAINT covers everything
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(w, &ps);
            RECT client;
            GetClientRect(w, &client);
            HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
            const RECT right{dev.canvas.w, 0, client.right, client.bottom};
            const RECT below{0, dev.canvas.h, dev.canvas.w, client.bottom};
            FillRect(dc, &right, black);
            FillRect(dc, &below, black);
            blit(dc);
            EndPaint(w, &ps);
            return 0;
        }
        case WM_CHAR: {
            // The character's bytes in the system's ANSI code page; nothing
            // for a character that code page lacks.
            const wchar_t ch = static_cast<wchar_t>(wp);
            char bytes[4];
            BOOL lacking = FALSE;
            const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, &ch, 1, bytes, sizeof bytes, nullptr,
                                              &lacking);
            if (!lacking)
                for (int i = 0; i < n; ++i) queue_push(dev.keys, static_cast<unsigned char>(bytes[i]));
            return 0;
        }
        case WM_KEYDOWN: {
            Special s;
            if (win32_special(static_cast<unsigned>(wp), &s)) queue_special(dev.keys, s);
            return 0;
        }
        default: return DefWindowProcW(w, msg, wp, lp);
    }
}

// Each monitor's own DPI, or at least the system's: Windows must not stretch
// the picture.
void declare_dpi_awareness() {
    using SetContext = BOOL(WINAPI *)(HANDLE);
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    auto set_context = user32 ? reinterpret_cast<SetContext>(
                                    reinterpret_cast<void *>(GetProcAddress(user32, "SetProcessDpiAwarenessContext")))
                              : nullptr;
    if (!set_context || !set_context(reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-4))))  // per monitor v2
        SetProcessDPIAware();
}

void pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

}  // namespace

void backend_open(int width, int height) {
    declare_dpi_awareness();
    g_bmi.header.biSize = sizeof g_bmi.header;
    g_bmi.header.biWidth = dev.canvas.stride;
    g_bmi.header.biHeight = -height;  // top-down rows
    g_bmi.header.biPlanes = 1;
    g_bmi.header.biBitCount = 8;
    g_bmi.header.biCompression = BI_RGB;
    g_bmi.header.biClrUsed = 16;
    for (int i = 0; i < 16; ++i)
        g_bmi.colours[i] = RGBQUAD{static_cast<BYTE>(kPalette[i]), static_cast<BYTE>(kPalette[i] >> 8),
                                   static_cast<BYTE>(kPalette[i] >> 16), 0};

    HINSTANCE inst = GetModuleHandleW(nullptr);
    WNDCLASSW wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = window_proc;
    wc.hInstance = inst;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = kClass;
    wc.hIcon = LoadIconW(wc.hInstance, MAKEINTRESOURCEW(1));  // the program's icon, when linked in
    if (!RegisterClassW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) fail("RegisterClass failed");

    const DWORD style = WS_OVERLAPPEDWINDOW;  // caption, sizing frame, minimise and maximise boxes
    RECT r{0, 0, width, height};
    AdjustWindowRect(&r, style, FALSE);
    g_win = CreateWindowW(kClass, L"Windows BGI", style, 0, 0, r.right - r.left, r.bottom - r.top, nullptr,
                          nullptr, inst, nullptr);
    if (!g_win) fail("CreateWindow failed");
    ShowWindow(g_win, SW_SHOWNORMAL);
    UpdateWindow(g_win);
    pump();
}

void backend_title(const char *title) {
    const int n = MultiByteToWideChar(1250, 0, title, -1, nullptr, 0);
    if (n <= 0 || !g_win) return;
    std::vector<wchar_t> wide(static_cast<std::size_t>(n));
    MultiByteToWideChar(1250, 0, title, -1, wide.data(), n);
    SetWindowTextW(g_win, wide.data());
}

void backend_drawn() {
    if (g_win && g_pacer.drawn(GetTickCount64())) present();  // long drawing: show it at display rate
}

void backend_wait() {
    MSG m;
    // Keys already pending are worked off without showing frames that the
    // next one replaces at once, unless the screen is a refresh behind.
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
        if (dev.keys.count) {
            if (g_pacer.behind(GetTickCount64())) present();
            return;
        }
    }
    if (g_pacer.dirty) present();
    while (!dev.keys.count) {
        const BOOL got = GetMessageW(&m, nullptr, 0, 0);
        if (got == 0) std::exit(0);  // WM_QUIT
        if (got < 0) {
            std::fprintf(stderr, "%s: lost the graphics window (error %lu)\n", program_name(), GetLastError());
            std::exit(1);
        }
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

void backend_close() {
    if (g_win) DestroyWindow(g_win);
    g_win = nullptr;
    pump();
}

}  // namespace bgi
