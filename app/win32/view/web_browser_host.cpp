/*
 * Puts the web-browser control into a child window and keeps the two tied together until teardown.
 * The constructor builds the parts in a fixed order: OLE, the host window, the Site object, the
 * control, its activation and last the event connection. The control calls back into Site, which
 * answers from the host's window and passes completed documents to events_. Window messages come
 * the other way, through windowProc and onMessage, which resizes the control or offers the message
 * to the owner's handler. Site and host point at each other, so teardown cuts that link before the
 * window and OLE go.
 */
#include "app/win32/view/web_browser_host.h"

// After windows.h:
#include <exdispid.h>
#include <mshtmhst.h>

#include <atomic>
#include <stdexcept>
#include <string>

#include "app/win32/view/view_window_class.h"
#include "platform/win32/win32_error.h"

namespace fetchora::win32::view {

namespace {

constexpr wchar_t kBannerHostClass[] = L"FetchoraWebBanner";
// The browser engine's document object; the control makes one per page.
constexpr CLSID kHtmlDocument = {
    0x25336920, 0x03f9, 0x11cf, {0x8f, 0xd0, 0x00, 0xaa, 0x00, 0x68, 0x6f, 0x13}};

}  // namespace

// The container's side of the control: one COM object for the client site,
// the in-place site and frame, the document host and the event sink. The
// control may hold it past the host's end; it then answers without it.
class WebBrowserHost::Site final : public IOleClientSite,
                                   public IOleInPlaceSite,
                                   public IOleInPlaceFrame,
                                   public IDocHostUIHandler,
                                   public IDispatch {
 public:
  // The pointer back to the host carries no ownership. It is null once detach has run, so each
  // method that needs the host tests it first.
  explicit Site(WebBrowserHost* owner) : owner_(owner) {}
  // From here on GetWindow fails, CanInPlaceActivate says no, and events and position changes are
  // dropped, while the object itself lives until its last reference is released.
  void detach() { owner_ = nullptr; }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // Each interface base has its own IUnknown part, so a plain request for IUnknown is answered
    // with the IOleClientSite one every time; COM compares objects by that pointer. The event
    // interface has no methods beyond IDispatch, so its IID gets the IDispatch pointer.
    if (iid == IID_IUnknown || iid == IID_IOleClientSite)
      *out = static_cast<IOleClientSite*>(this);
    else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceSite)
      *out = static_cast<IOleInPlaceSite*>(this);
    else if (iid == IID_IOleInPlaceUIWindow || iid == IID_IOleInPlaceFrame)
      *out = static_cast<IOleInPlaceFrame*>(this);
    else if (iid == IID_IDocHostUIHandler)
      *out = static_cast<IDocHostUIHandler*>(this);
    else if (iid == IID_IDispatch || iid == DIID_DWebBrowserEvents2)
      *out = static_cast<IDispatch*>(this);
    else
      return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is kept in a local because refs_ is gone after the delete.
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  // IOleClientSite
  HRESULT STDMETHODCALLTYPE SaveObject() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer** out) override {
    if (out) *out = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT STDMETHODCALLTYPE ShowObject() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnShowWindow(WINBOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() override { return E_NOTIMPL; }

  // IOleWindow (of the in-place site and of the frame)
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* out) override {
    // One body serves both the in-place site and the frame, so the control sees the host window in
    // both roles. With no owner or no window the result is null and E_FAIL.
    if (!out) return E_POINTER;
    *out = owner_ ? owner_->hwnd_ : nullptr;
    return *out ? S_OK : E_FAIL;
  }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(WINBOOL) override { return E_NOTIMPL; }

  // IOleInPlaceSite
  HRESULT STDMETHODCALLTYPE CanInPlaceActivate() override { return owner_ ? S_OK : S_FALSE; }
  HRESULT STDMETHODCALLTYPE OnInPlaceActivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnUIActivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                             LPRECT position, LPRECT clip,
                                             LPOLEINPLACEFRAMEINFO info) override {
    if (!frame || !document || !position || !clip || !info) return E_POINTER;
    *frame = static_cast<IOleInPlaceFrame*>(this);
    // The frame pointer handed out is a counted reference that the caller releases. The null
    // document window tells the control that frame and document share one window.
    AddRef();
    *document = nullptr;
    const HWND window = owner_ ? owner_->hwnd_ : nullptr;
    *position = RECT{};
    // Position and clip are both the whole client area of the host window, so nothing is cut off;
    // without a window both stay empty.
    if (window) GetClientRect(window, position);
    *clip = *position;
    info->fMDIApp = FALSE;
    // The frame window reported here is the top-level window, whereas GetWindow gives the host's
    // child window.
    info->hwndFrame = window ? GetAncestor(window, GA_ROOT) : nullptr;
    info->haccel = nullptr;
    info->cAccelEntries = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Scroll(SIZE) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnUIDeactivate(WINBOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnInPlaceDeactivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE DiscardUndoState() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DeactivateAndUndo() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnPosRectChange(LPCRECT position) override {
    // The rectangle the control asks for is ignored: resize sets it back to the host window's
    // client area.
    if (owner_) owner_->resize();
    return S_OK;
  }

  // IOleInPlaceUIWindow, IOleInPlaceFrame: no tool bars, no menus.
  HRESULT STDMETHODCALLTYPE GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
  HRESULT STDMETHODCALLTYPE RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
  HRESULT STDMETHODCALLTYPE SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE RemoveMenus(HMENU) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetStatusText(LPCOLESTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE EnableModeless(WINBOOL) override { return S_OK; }
  // S_FALSE means the frame did not use the key. The overload of IDocHostUIHandler further down
  // answers the opposite.
  HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

  // IDocHostUIHandler
  HRESULT STDMETHODCALLTYPE ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) override {
    return S_OK;  // shown by us: that is, none
  }
  HRESULT STDMETHODCALLTYPE GetHostInfo(DOCHOSTUIINFO* info) override {
    if (!info) return E_POINTER;
    info->dwFlags = DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_SCROLL_NO | DOCHOSTUIFLAG_DISABLE_HELP_MENU |
                    DOCHOSTUIFLAG_THEME;
    info->dwDoubleClick = DOCHOSTUIDBLCLK_DEFAULT;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*,
                                   IOleInPlaceUIWindow*) override {
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE HideUI() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE UpdateUI() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnDocWindowActivate(WINBOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnFrameWindowActivate(WINBOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, WINBOOL) override { return S_OK; }
  // Every accelerator (Ctrl+N, F1, ...) counts as handled.
  HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG, const GUID*, DWORD) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetOptionKeyPath(LPOLESTR* key, DWORD) override {
    // No registry path of our own, so the control keeps to its default settings.
    if (key) *key = nullptr;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE GetDropTarget(IDropTarget*, IDropTarget** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetExternal(IDispatch** out) override {
    if (out) *out = nullptr;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE TranslateUrl(DWORD, LPWSTR, LPWSTR* out) override {
    // S_FALSE with a null result leaves the address as it was.
    if (out) *out = nullptr;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE FilterDataObject(IDataObject*, IDataObject** out) override {
    if (out) *out = nullptr;
    return S_FALSE;
  }

  // IDispatch: the events of DWebBrowserEvents2 (and no ambient
  // properties).
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count) *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    // Other events end here, and so do requests for ambient properties, which come through the
    // same method under other ids.
    if (id != DISPID_DOCUMENTCOMPLETE) return DISP_E_MEMBERNOTFOUND;
    // Arguments come last first: (pDisp, URL).
    if (!owner_ || !params || params->cArgs < 2 || V_VT(&params->rgvarg[1]) != VT_DISPATCH) return S_OK;
    // Holds a reference for the length of the call, so that this object outlives the handler even
    // if the handler makes others let go of it.
    const ComPtr<Site> keep = self();
    try {
      if (owner_->events_.documentComplete) owner_->events_.documentComplete(V_DISPATCH(&params->rgvarg[1]));
    } catch (const std::exception&) {
      // The page's handler ends silently; the control carries on.
    }
    return S_OK;
  }

 private:
  ComPtr<Site> self() {
    AddRef();
    return ComPtr<Site>(this);
  }

  WebBrowserHost* owner_;
  // Starts at one for the reference that site_ takes over from new.
  std::atomic<ULONG> refs_{1};
};

// Any failure on the way is thrown and ends in the catch block, which has to call teardown itself:
// the destructor does not run for an object whose constructor threw.
WebBrowserHost::WebBrowserHost(HWND parent, Events events) : events_(std::move(events)) {
  try {
    throwIfFailed(OleInitialize(nullptr), "OLE is not available");
    // Set only after OleInitialize succeeded, so that teardown calls OleUninitialize exactly when
    // there is a call to balance.
    oleStarted_ = true;
    {
      // Without the engine the control makes no documents at all.
      ComPtr<IUnknown> engine;
      throwIfFailed(
          CoCreateInstance(kHtmlDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, engine.receiveVoid()),
          "no web-browser engine");
    }
    RegisterViewClass(kBannerHostClass, WebBrowserHost::windowProc, IDC_ARROW,
                      static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    RECT r{};
    if (parent) GetClientRect(parent, &r);
    // Inside the strip's frame.
    InflateRect(&r, -1, -1);
    // For a parent client area of 468 by 60, r is now (1, 1, 467, 59), which makes a window 466
    // wide and 58 high at (1, 1). Messages arrive during this call, while hwnd_ is still null;
    // windowProc allows for that.
    hwnd_ =
        CreateWindowExW(0, kBannerHostClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, r.left, r.top,
                        r.right - r.left, r.bottom - r.top, parent, nullptr, GetModuleHandleW(nullptr), this);
    if (!hwnd_) throw std::runtime_error("cannot make the browser's window");
    site_.reset(new Site(this));
    IOleClientSite* clientSite = site_.get();
    throwIfFailed(CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                   object_.receiveVoid()),
                  "no web-browser control");
    // The site must be in place before DoVerb, since activation asks it for the window and the
    // rectangles.
    throwIfFailed(object_->SetClientSite(clientSite), "the control takes no site");
    OleSetContainedObject(object_.get(), TRUE);
    RECT client{};
    GetClientRect(hwnd_, &client);
    // Activates the control inside hwnd_ over its full client area. Both the window and site_ must
    // exist by now, because the control calls back into Site during this call.
    throwIfFailed(object_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, clientSite, 0, hwnd_, &client),
                  "the control does not activate");
    browser_ = object_.query<IWebBrowser2>(IID_IWebBrowser2);
    if (!browser_) throw std::runtime_error("the control is no IWebBrowser2");
    browser_->put_Silent(VARIANT_TRUE);
    browser_->put_Offline(VARIANT_FALSE);
    browser_->put_TheaterMode(VARIANT_TRUE);
    connectEvents();
  } catch (...) {
    teardown();
    throw;
  }
}

// Makes Site the sink for the browser's events. Needs browser_ and site_; a failure is thrown on
// to the constructor, which cleans up.
void WebBrowserHost::connectEvents() {
  const ComPtr<IConnectionPointContainer> points =
      browser_.query<IConnectionPointContainer>(IID_IConnectionPointContainer);
  if (!points) throw std::runtime_error("the control has no events");
  throwIfFailed(points->FindConnectionPoint(DIID_DWebBrowserEvents2, eventSource_.receive()),
                "the control has no events");
  // The cookie names this connection and is what teardown hands to Unadvise; zero stands for no
  // connection.
  throwIfFailed(eventSource_->Advise(static_cast<IDispatch*>(site_.get()), &eventCookie_),
                "the control takes no sink");
}

WebBrowserHost::~WebBrowserHost() {
  teardown();
}

// Each step tests whether its part exists, so this works on a half-built host, and a second call
// finds nothing left to do.
void WebBrowserHost::teardown() {
  // Events are cut off first, so that closing the control cannot run the owner's handler.
  if (eventSource_ && eventCookie_) eventSource_->Unadvise(eventCookie_);
  eventSource_.reset();
  eventCookie_ = 0;
  browser_.reset();
  if (object_) {
    // The control leaves the window before it is closed, and Site is still attached at this point,
    // so callbacks during these calls get real answers.
    if (const auto inPlace = object_.query<IOleInPlaceObject>(IID_IOleInPlaceObject))
      inPlace->InPlaceDeactivate();
    object_->Close(OLECLOSE_NOSAVE);
    object_->SetClientSite(nullptr);
    object_.reset();
  }
  // Comes before the release because the control may still hold references to Site, which would
  // otherwise keep a pointer to a host that is gone.
  if (site_) site_->detach();
  site_.reset();
  if (hwnd_) {
    // The link from window to host is cleared before DestroyWindow, which sends further messages
    // to the window procedure.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
    hwnd_ = nullptr;
  }
  // Comes last, after the COM pointers above have been released, as they need OLE to be running.
  if (oleStarted_) OleUninitialize();
  oleStarted_ = false;
}

// Reached from WM_SIZE and from the control's own OnPosRectChange. WM_SIZE can arrive while the
// window is being created, before there is a control, hence the early return.
void WebBrowserHost::resize() {
  if (!object_ || !hwnd_) return;
  RECT client{};
  GetClientRect(hwnd_, &client);
  if (const auto inPlace = object_.query<IOleInPlaceObject>(IID_IOleInPlaceObject))
    inPlace->SetObjectRects(&client, &client);
}

LRESULT CALLBACK WebBrowserHost::windowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* self = ViewOf<WebBrowserHost>(h, msg, lp);
  // Accepts the host's own window, or any window while hwnd_ is null, which is the case until
  // CreateWindowExW returns. Everything else gets default handling.
  if (self && (self->hwnd_ == h || !self->hwnd_)) return self->onMessage(h, msg, wp, lp);
  return DefWindowProcW(h, msg, wp, lp);
}

LRESULT WebBrowserHost::onMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_SIZE) {
    resize();
    return 0;
  }
  // The owner's handler sees messages only once hwnd_ is set, so not those sent during creation,
  // and it never sees WM_SIZE. If it is empty or returns false, the default procedure takes the
  // message.
  if (hwnd_ && events_.message && events_.message(msg, wp, lp)) return 0;
  return DefWindowProcW(h, msg, wp, lp);
}

}  // namespace fetchora::win32::view
