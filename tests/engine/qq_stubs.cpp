/*
 * Plays QQ's dialogs as windows of the simulated desktop. Opening one creates the dialog window
 * and a child window for each control of the spec. Enter on a control leads to confirm, which
 * records the path texts, reports them and closes the dialog; close requests and a real click in
 * the title bar's corner close it without confirming.
 */
#include "qq_stubs.h"

#include "platform/codes.h"

namespace fetchora::engine::testing {

using namespace platform;

namespace {

// A control forwards Enter to its dialog, as a default button does.
class ControlStub : public sim::WindowBehaviour {
 public:
  explicit ControlStub(std::weak_ptr<DialogStub> dialog) : dialog_(std::move(dialog)) {}
  std::int64_t onMessage(Hwnd, std::uint32_t message, std::uint64_t wParam, std::int64_t) override {
    if (message == wm::kKeyDown && wParam == vk::kReturn)
      if (auto d = dialog_.lock()) d->confirm();
    return 0;
  }

 private:
  // Weak, so that a control does not keep its dialog alive and Enter does nothing once the dialog
  // object is gone.
  std::weak_ptr<DialogStub> dialog_;
};

}  // namespace

std::shared_ptr<DialogStub> DialogStub::open(sim::SimDesktop& desk, ProcessId qq, DialogSpec setup) {
  // The constructor is private, so make_shared cannot call it.
  std::shared_ptr<DialogStub> d(new DialogStub(desk, setup));
  sim::SimWindow w;
  w.className = "#32770";
  w.title = setup.title;
  w.rect = {600, 300, 1100, 650};
  w.owner = setup.owner;
  w.process = qq;
  w.thread = desk.foreignThread(qq);
  w.behaviour = d;
  // The handle must be set before the loop, since the controls take it as their parent.
  d->handle = desk.simWindows().open(std::move(w), true);
  for (const ControlSpec& c : setup.controls) {
    sim::SimWindow cw;
    cw.className = c.className;
    cw.title = c.text;
    cw.parent = d->handle;
    cw.process = qq;
    cw.thread = desk.foreignThread(qq);
    cw.behaviour = std::make_shared<ControlStub>(d);
    d->controls.push_back(desk.simWindows().open(std::move(cw), false));
  }
  return d;
}

std::string DialogStub::textOf(Hwnd control) {
  sim::SimWindow* w = desk_.simWindows().table().find(control);
  return w ? w->title : std::string();
}

void DialogStub::confirm() {
  if (spec_.ignoresEnter || !isOpen()) return;
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < controls.size(); ++i) {
    // open adds one window per spec entry in the same order, so the index fits both lists. Edit,
    // Button, ComboBox gives two texts, in that order.
    const std::string& cls = spec_.controls[i].className;
    if (cls == "Edit" || cls == "ComboBox") texts.push_back(textOf(controls[i]));
  }
  confirmedTexts = texts;
  // Called before the window closes, so the callback still finds the dialog open.
  if (onConfirm) onConfirm(texts);
  closeNow();
}

std::int64_t DialogStub::onMessage(Hwnd, std::uint32_t message, std::uint64_t wParam, std::int64_t) {
  const bool closeRequest = (message == wm::kSysCommand && wParam == sc::kClose) ||
                            (message == wm::kKeyDown && wParam == vk::kEscape);
  if (!closeRequest) return 0;
  // Counted even when the dialog ignores the request, so a test can tell that it was sent.
  ++closeRequests;
  if (!spec_.ignoresCloseRequests) closeNow();
  return 0;
}

void DialogStub::onRealClick(Hwnd h, Point offset) {
  const Rect r = desk_.simWindows().table().screenRect(h);
  // A dialog 500 wide closes for an X of 470 or more and a Y up to 20, even if it ignores close
  // requests.
  if (offset.X < r.width() - 30 || offset.Y > 20) return;  // only the title bar's close button
  closedByClick = true;
  closeNow();
}

void DialogStub::closeNow() {
  if (isOpen()) desk_.simWindows().close(handle);
}

}  // namespace fetchora::engine::testing
