// The banner's browser on the system's web-browser control, filling the
// strip at the bottom of the main window. It never takes keyboard input:
// every key that reaches one of its windows is swallowed.
#pragma once

#include <windows.h>
// After windows.h:
#include <mshtml.h>

#include <cstdint>
#include <functional>

#include "app/win32/view/web_browser_host.h"
#include "online/banner.h"

namespace fetchora::win32::view {

class WebBannerBrowser : public online::IBannerBrowser {
 public:
  // `documentComplete` runs for every document that completes once the
  // probe found the control working (inside the control's event). Throws
  // std::runtime_error when the control cannot be made.
  WebBannerBrowser(HWND strip, std::function<void()> documentComplete);

  // Loads a blank page to see whether the control can show pages at all:
  // `done` gets true when it completed with a body within `timeoutMs`,
  // false otherwise; it runs from a message of the control's window, after
  // the control's own event has returned.
  void probe(std::uint32_t timeoutMs, std::function<void(bool works)> done);
  void hide();

  void navigate(const std::string& url) override;
  // The top document's body: scroll "no", border "none", margin "0px".
  void fitBody() override;
  // Of the document whose completion is being handled.
  std::string bodyOuterHtml() override;
  std::string cookie() override;
  // The banner's scratch list lives in the hidden editor, never in here.
  void clearScratchList() override {}

 private:
  enum class Stage { Idle, Probing, Working, Failed };

  void onDocumentComplete(IDispatch* frame);
  bool onMessage(UINT msg, WPARAM wp, LPARAM lp);
  void finishProbe(bool works);
  // The document of `frame` (null: of the top frame); throws when there is
  // none or it is no HTML document.
  ComPtr<IHTMLDocument2> documentOf(IDispatch* frame) const;
  void swallowKeys();

  std::function<void()> documentComplete_;
  std::function<void(bool)> probeDone_;
  Stage stage_ = Stage::Idle;
  IDispatch* completing_ = nullptr;  // the frame whose completion is handled
  WebBrowserHost host_;
};

}  // namespace fetchora::win32::view
