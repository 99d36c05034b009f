// win32.cpp - backend hooks on a Win32 window (GDI).
//
// The canvas is shown at the client area's top-left as an 8-bit DIB with
// the 16-colour palette, every pixel an n x n block at the monitor's integer
// scale (per-monitor DPI awareness: Windows never stretches it itself);
// WM_PAINT repaints it from the canvas. Characters come from WM_CHAR as
// bytes of the system's ANSI code page (Windows-1250 on a Polish system),
// the twenty keys without a character from WM_KEYDOWN (win32_keys.*).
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
#include <cwchar>
#include <vector>

#include "bgi/device.h"
#include "bgi/pacer.h"
#include "bgi/program.h"
#include "bgi/scale.h"
#include "bgi/win32/win32_keys.h"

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
int g_scale = 1;  // every picture pixel as a g_scale x g_scale block
const DWORD kStyle = WS_OVERLAPPEDWINDOW;  // caption, sizing frame, minimise and maximise boxes

[[noreturn]] void fail(const char *what) {
    std::fprintf(stderr, "%s: cannot open the graphics window: %s (error %lu)\n", program_name(), what,
                 GetLastError());
    std::fflush(stderr);
    std::exit(1);
}

void blit(HDC dc) {
    const Canvas &c = dev.canvas;
    if (g_scale == 1) {
        SetDIBitsToDevice(dc, 0, 0, c.w, c.h, 0, 0, 0, c.h, c.px, reinterpret_cast<const BITMAPINFO *>(&g_bmi),
                          DIB_RGB_COLORS);
        return;
    }
    // Whole-number stretching without blending: every pixel an n x n block.
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchDIBits(dc, 0, 0, c.w * g_scale, c.h * g_scale, 0, 0, c.w, c.h, c.px,
                  reinterpret_cast<const BITMAPINFO *>(&g_bmi), DIB_RGB_COLORS, SRCCOPY);
}

// The functions of newer Windows, where there are (Windows 10 1607 on).
template <class F>
F user32_function(const char *name) {
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    return user32 ? reinterpret_cast<F>(reinterpret_cast<void *>(GetProcAddress(user32, name))) : nullptr;
}

// The DPI of the monitor that holds the point: per monitor where Windows
// says so (shcore), otherwise the system's.
UINT dpi_at(POINT p) {
    using GetDpiForMonitorFn = HRESULT(WINAPI *)(HMONITOR, int, UINT *, UINT *);
    static HMODULE shcore = LoadLibraryW(L"shcore.dll");
    auto get = shcore ? reinterpret_cast<GetDpiForMonitorFn>(
                            reinterpret_cast<void *>(GetProcAddress(shcore, "GetDpiForMonitor")))
                      : nullptr;
    UINT x = 0, y = 0;
    if (get && get(MonitorFromPoint(p, MONITOR_DEFAULTTOPRIMARY), 0 /* effective */, &x, &y) == S_OK && x) return x;
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

// n for a monitor at this DPI, fitting its work area.
int scale_for(UINT dpi, POINT p) {
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    GetMonitorInfoW(MonitorFromPoint(p, MONITOR_DEFAULTTOPRIMARY), &mi);
    return pick_scale(dpi / 96.0, program().scale, dev.canvas.w, dev.canvas.h,
                      mi.rcWork.right - mi.rcWork.left, mi.rcWork.bottom - mi.rcWork.top);
}

// The window's size for a client area of the picture at g_scale.
SIZE window_size(UINT dpi) {
    RECT r{0, 0, dev.canvas.w * g_scale, dev.canvas.h * g_scale};
    using AdjustFn = BOOL(WINAPI *)(LPRECT, DWORD, BOOL, DWORD, UINT);
    static const auto adjust = user32_function<AdjustFn>("AdjustWindowRectExForDpi");
    if (!adjust || !adjust(&r, kStyle, FALSE, 0, dpi)) AdjustWindowRectEx(&r, kStyle, FALSE, 0);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

void present() {
    if (!g_win) return;
    HDC dc = GetDC(g_win);
    blit(dc);
    ReleaseDC(g_win, dc);
    g_pacer.shown();
}

// The character in the system's ANSI code page, with no best-fit stand-ins.
int system_code_page(wchar_t ch, char *bytes, int size, bool *lacking) {
    BOOL none = FALSE;
    const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, &ch, 1, bytes, size, nullptr, &none);
    *lacking = none != FALSE || n <= 0;
    return n;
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
            const int shown_w = dev.canvas.w * g_scale, shown_h = dev.canvas.h * g_scale;
            const RECT right{shown_w, 0, client.right, client.bottom};
            const RECT below{0, shown_h, shown_w, client.bottom};
            FillRect(dc, &right, black);
            FillRect(dc, &below, black);
            blit(dc);
            EndPaint(w, &ps);
            return 0;
        }
        case WM_CHAR:
            win32_char(static_cast<wchar_t>(wp), system_code_page, dev.keys);
            return 0;
        case WM_DPICHANGED: {
            // Moved to a monitor of another scale: its n, at the place Windows suggests.
            const RECT *suggested = reinterpret_cast<const RECT *>(lp);
            const POINT at{suggested->left, suggested->top};
            g_scale = scale_for(HIWORD(wp), at);
            const SIZE size = window_size(HIWORD(wp));
            SetWindowPos(w, nullptr, suggested->left, suggested->top, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
            InvalidateRect(w, nullptr, FALSE);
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
    const auto set_context = user32_function<SetContext>("SetProcessDpiAwarenessContext");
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

void backend_open(const Canvas &canvas) {
    const int height = canvas.h;
    declare_dpi_awareness();
    g_bmi.header.biSize = sizeof g_bmi.header;
    g_bmi.header.biWidth = canvas.stride;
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
    // The class is named after the program (a UTF-8 name, widened).
    const char *name = program_name();
    wchar_t klass[128];
    if (!MultiByteToWideChar(CP_UTF8, 0, name, -1, klass, 128)) std::wcscpy(klass, L"graphics");
    wc.lpszClassName = klass;
    wc.hIcon = LoadIconW(wc.hInstance, MAKEINTRESOURCEW(1));  // the program's icon, when linked in
    if (!RegisterClassW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) fail("RegisterClass failed");

    const POINT origin{0, 0};
    const UINT dpi = dpi_at(origin);
    g_scale = scale_for(dpi, origin);
    const SIZE size = window_size(dpi);
    g_win = CreateWindowW(klass, L"Windows BGI", kStyle, 0, 0, size.cx, size.cy, nullptr, nullptr, inst, nullptr);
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

void backend_call(const Call &) {}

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
        if (!queue_empty(dev.keys)) {
            if (g_pacer.behind(GetTickCount64())) present();
            return;
        }
    }
    if (g_pacer.dirty) present();
    while (queue_empty(dev.keys)) {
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
