/*
 * Runs the banner in a web-browser control and first finds out whether that control works. The
 * stage leads from Idle through Probing to Working or Failed: probe loads a blank page, and either
 * its completion or a timer ends the trial through finishProbe. Only in Working do completed
 * documents reach the owner's callback, during which bodyOuterHtml and cookie read the frame that
 * completed. Page parts that cannot be had are mostly reported as exceptions.
 */
#include "app/win32/view/web_banner_browser.h"

// After windows.h:
#include <commctrl.h>

#include <stdexcept>
#include <utility>

#include "platform/win32/utf.h"
#include "platform/win32/win32_error.h"

namespace fetchora::win32::view {

namespace {

constexpr UINT_PTR kProbeTimer = 1;
constexpr UINT kProbeDoneMessage = WM_APP + 1;  // wParam: 1 when the page showed
constexpr UINT_PTR kKeySubclass = 0x4B455953;

[[noreturn]] void Missing(const char* what) {
  throw std::runtime_error(std::string("the banner page has no ") + what);
}

// A getter's result and the object it handed out: a failure or no object
// is a page without it.
template <typename T>
void Require(HRESULT hr, const ComPtr<T>& got, const char* what) {
  throwIfFailed(hr, std::string("the banner page has no ") + what);
  if (!got) Missing(what);
}

// The length comes from the BSTR itself, so null characters inside the text do not cut it short; a
// null BSTR is an empty string.
std::string Text(BSTR s) {
  return s ? toUtf8(std::wstring_view(s, SysStringLen(s))) : std::string();
}

// Every key of the strip goes through the banner's key handler, which
// swallows it.
LRESULT CALLBACK SwallowKeys(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR) {
  switch (msg) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_CHAR:
    case WM_SYSCHAR:
    case WM_DEADCHAR:
    case WM_SYSDEADCHAR: {
      auto key = static_cast<std::uint16_t>(wp);
      // The handler takes the key by reference and may change it: 0 drops the message, any other
      // value is passed on in place of the original.
      online::MvWebBrowserKeyUp(key);
      if (key == 0) return 0;
      return DefSubclassProc(h, msg, key, lp);
    }
    case WM_NCDESTROY:
      RemoveWindowSubclass(h, SwallowKeys, id);
      break;
    default:
      break;
  }
  return DefSubclassProc(h, msg, wp, lp);
}

BOOL CALLBACK SubclassOne(HWND h, LPARAM) {
  SetWindowSubclass(h, SwallowKeys, kKeySubclass, 0);
  return TRUE;
}

// COM promises equal pointers for one object only when both are asked for IUnknown; other
// interface pointers of the same object may differ.
bool SameObject(IUnknown* a, IUnknown* b) {
  if (!a || !b) return false;
  ComPtr<IUnknown> ia, ib;
  if (FAILED(a->QueryInterface(IID_IUnknown, ia.receiveVoid())) ||
      FAILED(b->QueryInterface(IID_IUnknown, ib.receiveVoid())))
    return false;
  return ia.get() == ib.get();
}

ComPtr<IHTMLElement> BodyOf(const ComPtr<IHTMLDocument2>& document) {
  ComPtr<IHTMLElement> body;
  Require(document->get_body(body.receive()), body, "body");
  return body;
}

void Put(HRESULT (STDMETHODCALLTYPE IHTMLStyle::*setter)(BSTR), IHTMLStyle* style, const wchar_t* value) {
  UniqueBstr v(SysAllocString(value));
  (style->*setter)(v.get());
}

}  // namespace

// host_ is declared last, so it is destroyed first, while the members its callbacks use still
// exist.
WebBannerBrowser::WebBannerBrowser(HWND strip, std::function<void()> documentComplete)
    : documentComplete_(std::move(documentComplete)),
      host_(strip, WebBrowserHost::Events{
                       [this](IDispatch* frame) { onDocumentComplete(frame); },
                       [this](UINT msg, WPARAM wp, LPARAM lp) { return onMessage(msg, wp, lp); },
                   }) {
  swallowKeys();
}

// The stage and timer are set before navigating, so that a completion arriving early already
// counts for the probe.
void WebBannerBrowser::probe(std::uint32_t timeoutMs, std::function<void(bool works)> done) {
  probeDone_ = std::move(done);
  stage_ = Stage::Probing;
  SetTimer(host_.window(), kProbeTimer, timeoutMs, nullptr);
  navigate("about:blank");
}

void WebBannerBrowser::hide() {
  ShowWindow(host_.window(), SW_HIDE);
}

void WebBannerBrowser::onDocumentComplete(IDispatch* frame) {
  // Repeated on each completion because the control may have made new child windows while loading.
  swallowKeys();
  if (stage_ == Stage::Probing) {
    // Completions of inner frames do not decide the probe; only the top browser's does.
    if (!SameObject(frame, host_.browser())) return;
    bool works = false;
    try {
      BodyOf(documentOf(nullptr));
      works = true;
    } catch (const std::exception&) {
    }
    // Posted, so that the owner's callback runs after the control's event has returned.
    PostMessageW(host_.window(), kProbeDoneMessage, works ? 1 : 0, 0);
    return;
  }
  if (stage_ != Stage::Working || !documentComplete_) return;
  // The frame is borrowed for the length of the callback. Outside it completing_ is null, and the
  // getters read the top document.
  completing_ = frame;
  documentComplete_();
  completing_ = nullptr;
}

bool WebBannerBrowser::onMessage(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_TIMER && wp == kProbeTimer) {
    finishProbe(false);
    return true;
  }
  if (msg == kProbeDoneMessage) {
    finishProbe(wp != 0);
    return true;
  }
  return false;
}

void WebBannerBrowser::finishProbe(bool works) {
  // The timeout and the posted result can both arrive; the first one settles the probe and the
  // later one stops here.
  if (stage_ != Stage::Probing) return;
  KillTimer(host_.window(), kProbeTimer);
  stage_ = works ? Stage::Working : Stage::Failed;
  // The callback is moved out before it runs, so it runs once per probe and may set a new one.
  if (std::function<void(bool)> done = std::exchange(probeDone_, nullptr)) done(works);
}

void WebBannerBrowser::navigate(const std::string& url) {
  if (stage_ == Stage::Failed) return;
  UniqueBstr address(SysAllocString(toWide(url).c_str()));
  VARIANT none;
  VariantInit(&none);
  // A navigation that does not start completes no document: the strip
  // stays as it is, as with a page that never answers.
  host_.browser()->Navigate(address.get(), &none, &none, &none, &none);
}

ComPtr<IHTMLDocument2> WebBannerBrowser::documentOf(IDispatch* frame) const {
  ComPtr<IWebBrowser2> browser;
  if (frame)
    frame->QueryInterface(IID_IWebBrowser2, browser.receiveVoid());
  else if (IWebBrowser2* top = host_.browser()) {
    // The ComPtr will release what it holds, so the host's pointer needs a reference of its own
    // first.
    top->AddRef();
    browser.reset(top);
  }
  if (!browser) Missing("frame");
  ComPtr<IDispatch> dispatch;
  Require(browser->get_Document(dispatch.receive()), dispatch, "document");
  ComPtr<IHTMLDocument2> document = dispatch.query<IHTMLDocument2>(IID_IHTMLDocument2);
  if (!document) Missing("HTML document");
  return document;
}

void WebBannerBrowser::fitBody() {
  const ComPtr<IHTMLElement> body = BodyOf(documentOf(nullptr));
  if (const auto element = body.query<IHTMLBodyElement>(IID_IHTMLBodyElement)) {
    UniqueBstr no(SysAllocString(L"no"));
    element->put_scroll(no.get());
  }
  ComPtr<IHTMLStyle> style;
  Require(body->get_style(style.receive()), style, "style");
  Put(&IHTMLStyle::put_border, style.get(), L"none");
  Put(&IHTMLStyle::put_margin, style.get(), L"0px");
}

std::string WebBannerBrowser::bodyOuterHtml() {
  const ComPtr<IHTMLElement> body = BodyOf(documentOf(completing_));
  UniqueBstr html;
  throwIfFailed(body->get_outerHTML(html.receive()), "the banner page has no text");
  return Text(html.get());
}

std::string WebBannerBrowser::cookie() {
  const ComPtr<IHTMLDocument2> document = documentOf(completing_);
  UniqueBstr cookies;
  // Unlike a missing body, cookies that cannot be read are no error and give an empty string.
  if (FAILED(document->get_cookie(cookies.receive()))) return {};
  return Text(cookies.get());
}

void WebBannerBrowser::swallowKeys() {
  EnumChildWindows(host_.window(), SubclassOne, 0);
}

}  // namespace fetchora::win32::view
