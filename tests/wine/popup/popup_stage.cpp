// popup_stage BASE_URL: shows one news pop-up from BASE_URL/Fetchora_Pop.htm
// and reports, one "name=value" per line, what it showed and where; then
// clicks its close button and reports whether it is still visible. Then
// what the HTTP client (a fetch process) brings from a few redirecting addresses of the server:
// "status|cookies|body", or "refused". Last, whether a pop-up whose page is
// missing shows at all.
#include <windows.h>
// After windows.h:
#include <objbase.h>

#include <cstdio>

#include "app/win32/view/news_popup_window.h"
#include "core/runtime.h"
#include "online/news_popup.h"
#include "platform/win32/fetch_child.h"
#include "platform/win32/utf.h"
#include "platform/win32/win32_platform.h"

namespace {

void Report(const char* name, const std::string& value) {
  std::printf("%s=%s\n", name, value.c_str());
}

void Pump(DWORD ms) {
  const DWORD end = GetTickCount() + ms;
  MSG m;
  while (GetTickCount() < end) {
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    Sleep(10);
  }
}

void ReportRedirects(fetchora::platform::IHttp& http, const std::string& base) {
  for (const char* path : {"/hop1", "/loop", "/ftp", "/nowhere"}) {
    std::string got;
    try {
      const fetchora::platform::HttpResponse r = http.get(base + path, 5000);
      got = std::to_string(r.status) + "|" + r.cookies + "|" + r.body;
    } catch (const fetchora::platform::HttpError&) {
      got = "refused";
    }
    Report(path + 1, got);
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  using namespace fetchora;
  // Its requests run in fetch processes of its own image, as the program's.
  if (const auto fetched = win32::RunFetchIfAsked()) return *fetched;
  if (argc != 2) return 2;
  CoInitialize(nullptr);
  // The hidden application window and the main window it owns, which
  // carries the program's task-bar button.
  HWND application = CreateWindowExW(0, L"STATIC", L"Morvane", WS_OVERLAPPEDWINDOW, 0, 0, 0, 0, nullptr,
                                     nullptr, GetModuleHandleW(nullptr), nullptr);
  HWND main = CreateWindowExW(WS_EX_APPWINDOW, L"STATIC", L"Fetchora",
                              WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE, 0, 0,
                              200, 100, application, nullptr, GetModuleHandleW(nullptr), nullptr);
  win32::Win32Platform os;
  core::Runtime rt(os);
  online::OnlineSettings settings;
  settings.WebServer = win32::toUtf8(argv[1]);
  online::TPopParam param;
  win32::view::NewsPopupWindow window(application, main);
  online::NewsPopup popup(rt, settings, param, window);
  window.attach(popup);
  popup.Timer1Timer();
  Pump(1500);

  RECT area{}, placed{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  GetWindowRect(window.handle(), &placed);
  Report("loaded", popup.loaded() ? "1" : "0");
  Report("title", param.Title);
  Report("content", param.Content);
  Report("url", param.URL);
  Report("picture", window.hasPicture() ? "1" : "0");
  Report("right_gap", std::to_string(area.right - placed.right));
  Report("bottom_gap", std::to_string(area.bottom - placed.bottom));
  Report("size",
         std::to_string(placed.right - placed.left) + "x" + std::to_string(placed.bottom - placed.top));
  const LONG_PTR mainEx = GetWindowLongPtrW(main, GWL_EXSTYLE);
  Report("main_window", std::string((mainEx & WS_EX_TOOLWINDOW) ? "tool" : "plain") +
                            ((mainEx & WS_EX_APPWINDOW) ? ",button" : "") +
                            ((GetWindowLongPtrW(main, GWL_STYLE) & WS_MINIMIZEBOX) ? ",minimise" : ""));
  Report("tool_window", (GetWindowLongPtrW(application, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) ? "1" : "0");
  std::fflush(stdout);
  // The screenshot is taken now.
  Pump(2500);
  SendMessageW(window.handle(), WM_LBUTTONUP, 0, MAKELPARAM(297, 20));
  Report("visible_after_close", IsWindowVisible(window.handle()) ? "1" : "0");
  // Data that is no picture keeps the one shown.
  window.showPicture("not a picture");
  Report("picture_after_bad_data", window.hasPicture() ? "1" : "0");
  ReportRedirects(os.http(), settings.WebServer);
  // A pop-up whose page is missing is never on the screen, not even as a
  // strip below the work area.
  {
    online::OnlineSettings missing = settings;
    missing.WebServer += "/missing";
    win32::view::NewsPopupWindow unloaded(application, main);
    online::NewsPopup failed(rt, missing, param, unloaded);
    unloaded.attach(failed);
    failed.Timer1Timer();
    Pump(300);
    Report("unloaded_visible", IsWindowVisible(unloaded.handle()) ? "1" : "0");
  }
  DestroyWindow(main);
  DestroyWindow(application);
  return 0;
}
