// Fetchora.exe: the program on the real Windows desktop, with the main
// window's controls made by the Win32 view.
#include <windows.h>
// After windows.h:
#include <commctrl.h>

#include <cwchar>
#include <exception>
#include <memory>

#include "app/program/program.h"
#include "app/win32/crash_report.h"
#include "app/win32/view/main_form_view.h"
#include "app/win32/view/news_popup_window.h"
#include "app/win32/view/web_banner_view.h"
#include "online/banner_browser_choice.h"
#include "online/trusted_publisher.h"
#include "platform/win32/fetch_child.h"
#include "platform/win32/hwnd.h"
#include "platform/win32/utf.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/win32_signature.h"

namespace {

void initCommonControls() {
  INITCOMMONCONTROLSEX icc{};
  icc.dwSize = sizeof(icc);
  icc.dwICC = ICC_STANDARD_CLASSES | ICC_TAB_CLASSES | ICC_LISTVIEW_CLASSES | ICC_DATE_CLASSES |
              ICC_BAR_CLASSES | ICC_LINK_CLASS | ICC_WIN95_CLASSES;
  InitCommonControlsEx(&icc);
}

int run() {
  using namespace fetchora;
  win32::Win32Platform os;
  // The banner's browser: the system's browser control when it works, else
  // the program's own loading of pages. Made before the program, whose
  // banner holds it to the end.
  std::unique_ptr<online::ChoosingBannerBrowser> bannerBrowser;
  app::Program program(os, shell::ProgramConfig{}, nullptr);
  std::unique_ptr<win32::view::MainFormView> view;
  program.onWindowCreated = [&view](shell::TFetchora& main) {
    view = std::make_unique<win32::view::MainFormView>(main);
  };
  program.wrapBannerBrowser =
      [&bannerBrowser](online::FetchingBannerBrowser& pages) -> online::IBannerBrowser* {
    bannerBrowser = std::make_unique<online::ChoosingBannerBrowser>(pages);
    return bannerBrowser.get();
  };
  std::unique_ptr<win32::view::BannerView> banner;
  program.onBannerCreated = [&view, &banner, &bannerBrowser, &program](shell::TFetchora&,
                                                                       online::FetchingBannerBrowser& pages) {
    const std::string site =
        online::ServerUrl(program.online() ? program.online()->settings() : online::OnlineSettings{}, "/");
    banner = std::make_unique<win32::view::BannerView>(
        view ? view->windowOf("MvWebBrowser") : nullptr, *bannerBrowser, pages, site, [&program] {
          if (program.online()) program.online()->banner().MvWebBrowserDocumentComplete();
        });
  };
  program.makePopupWindow = [](shell::TFetchora& main) -> std::unique_ptr<online::INewsPopupWindow> {
    return std::make_unique<win32::view::NewsPopupWindow>(win32::toHwnd(main.applicationWindow()),
                                                          win32::toHwnd(main.handle()));
  };
  program.makeVerifier = [](const std::string& publisher) -> std::shared_ptr<online::ISignatureVerifier> {
    return std::make_shared<win32::WinTrustVerifier>(std::make_unique<online::TrustedPublisher>(publisher));
  };
  // The views go before the main window does.
  program.onReady = [&view, &banner](app::Program* p) {
    if (p) return;
    banner.reset();
    view.reset();
  };
  return program.Run();
}

#ifdef FETCHORA_CRASH_TEST
// The crash report's test build: an access violation on purpose.
void CrashIfAsked(PWSTR commandLine) {
  if (commandLine && std::wcsstr(commandLine, L"--crash-test")) *static_cast<volatile int*>(nullptr) = 1;
}
#else
void CrashIfAsked(PWSTR) {}
#endif

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandLine, int) {
  // A fetch process of the program's own (platform/win32/fetch_child.h):
  // one request, before the program's mutex, windows, hook and database.
  if (const auto fetched = fetchora::win32::RunFetchIfAsked()) return *fetched;
  fetchora::win32::InstallCrashReport(fetchora::win32::CrashReportFolder());
  CrashIfAsked(commandLine);
  // No system dialog when a drive is not ready.
  SetErrorMode(SEM_FAILCRITICALERRORS);
  initCommonControls();
  try {
    return run();
  } catch (const std::exception& e) {
    const std::wstring text = fetchora::win32::toWide(e.what());
    MessageBoxW(nullptr, text.c_str(), L"Morvane软件", MB_OK | MB_ICONERROR);
    return 1;
  }
}
