// The system's web-browser control (CLSID_WebBrowser) in a child window of
// our own: a minimal OLE container (client site, in-place site and frame,
// document host) and a sink for the browser's events. The page gets no
// context menu, no 3-D border, no scroll bars and no help menu; the
// control runs silent (no dialog boxes of the page), online, in theatre
// mode.
#pragma once

#include <windows.h>
// After windows.h:
#include <exdisp.h>

#include <functional>

#include "platform/win32/com.h"

namespace fetchora::win32::view {

class WebBrowserHost {
 public:
  struct Events {
    // A document completed: `frame` is the browser object of its frame
    // (the control itself for the top document). Inside the event.
    std::function<void(IDispatch* frame)> documentComplete;
    // Messages of the host window that the host leaves alone (timers,
    // messages posted to it); true when handled.
    std::function<bool(UINT msg, WPARAM wp, LPARAM lp)> message;
  };

  // Fills `parent` (inside its one-pixel frame). Throws std::runtime_error
  // when the system has no browser engine or the control cannot be made.
  WebBrowserHost(HWND parent, Events events);
  ~WebBrowserHost();
  WebBrowserHost(const WebBrowserHost&) = delete;
  WebBrowserHost& operator=(const WebBrowserHost&) = delete;

  HWND window() const { return hwnd_; }
  IWebBrowser2* browser() const { return browser_.get(); }

  static LRESULT CALLBACK windowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);

 private:
  class Site;

  LRESULT onMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp);
  void resize();
  void connectEvents();
  // Releases what exists so far, in reverse order of making.
  void teardown();

  Events events_;
  bool oleStarted_ = false;
  HWND hwnd_ = nullptr;
  ComPtr<Site> site_;
  ComPtr<IOleObject> object_;
  ComPtr<IWebBrowser2> browser_;
  ComPtr<IConnectionPoint> eventSource_;
  DWORD eventCookie_ = 0;
};

}  // namespace fetchora::win32::view
