// The slice of a desktop that registration looks at: top-level windows in
// z-order (a chat window and the QQ client's exchange window), an action
// node with a screen location, and the diagnostics panes.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/diagnostics_log.h"
#include "platform/accessibility.h"
#include "platform/codes.h"
#include "platform/window_system.h"

namespace fetchora::engine::testing {

struct FakeWindow {
  // Must not be 0 for a listed window, because getWindow and foregroundWindow return 0 for no
  // window. Handles should differ too, as find() stops at the first match.
  platform::Hwnd h = 0;
  std::string className;
  std::string title;
  platform::ProcessId pid = 0;
  platform::Rect rect;
};

// Answers the queries that need nothing but the window list. The other calls throw, so a test
// fails loudly when the tested code starts to use more of the desktop, instead of going on with an
// invented answer.
class FakeWindows : public platform::IWindows {
 public:
  // Tests build their scene by filling this list directly; the order of the entries is the
  // stacking order and there is no other record of it.
  std::vector<FakeWindow> zOrder;  // top first

  // Uses find(), so an unknown handle gives false. The queries for class, title, rectangle and
  // process go through get() and throw std::invalid_argument for it.
  bool isWindow(platform::Hwnd h) override { return find(h) != nullptr; }
  // The length limit is ignored here and in windowText: the whole string comes back however long
  // it is.
  std::string className(platform::Hwnd h, std::size_t) override { return get(h).className; }
  std::string windowText(platform::Hwnd h, std::size_t) override { return get(h).title; }
  platform::Rect windowRect(platform::Hwnd h) override { return get(h).rect; }
  platform::ProcessId windowProcessId(platform::Hwnd h) override { return get(h).pid; }
  // The top entry counts as the foreground window, so a test changes the foreground by reordering
  // zOrder. An empty list gives 0.
  platform::Hwnd foregroundWindow() override { return zOrder.empty() ? 0 : zOrder.front().h; }
  platform::Hwnd getWindow(platform::Hwnd h, platform::GetWindowCmd cmd) override;

  // From here down the calls lie outside the modelled slice and end in std::logic_error.
  bool isVisible(platform::Hwnd) override { unsupported(); }
  bool isIconic(platform::Hwnd) override { unsupported(); }
  platform::ThreadId windowThreadId(platform::Hwnd) override { unsupported(); }
  platform::Hwnd getParent(platform::Hwnd) override { unsupported(); }
  platform::Hwnd findWindow(const std::optional<std::string>&, const std::optional<std::string>&) override {
    unsupported();
  }
  platform::Hwnd findWindowEx(platform::Hwnd, platform::Hwnd, const std::optional<std::string>&,
                              const std::optional<std::string>&) override {
    unsupported();
  }
  void enumChildWindows(platform::Hwnd, const std::function<bool(platform::Hwnd)>&) override {
    unsupported();
  }
  bool postMessage(platform::Hwnd, std::uint32_t, std::uint64_t, std::int64_t) override { unsupported(); }
  std::int64_t sendMessage(platform::Hwnd, std::uint32_t, std::uint64_t, std::int64_t) override {
    unsupported();
  }
  std::int64_t sendSetText(platform::Hwnd, const std::string&) override { unsupported(); }
  bool postSetText(platform::Hwnd, const std::string&) override { unsupported(); }
  std::string sendGetText(platform::Hwnd, std::size_t) override { unsupported(); }
  bool showWindow(platform::Hwnd, int) override { unsupported(); }
  bool bringWindowToTop(platform::Hwnd) override { unsupported(); }
  bool setForegroundWindow(platform::Hwnd) override { unsupported(); }
  platform::Hwnd setActiveWindow(platform::Hwnd) override { unsupported(); }
  bool makeNotTopmost(platform::Hwnd, bool) override { unsupported(); }
  std::int32_t screenWidth() override { unsupported(); }
  std::int32_t screenHeight() override { unsupported(); }
  std::int32_t screenDpi() override { unsupported(); }
  platform::Rect workArea() override { unsupported(); }
  platform::Hwnd createWindow(const platform::WindowSpec&, platform::IWindowProc*) override { unsupported(); }
  void destroyWindow(platform::Hwnd) override { unsupported(); }
  bool setWindowText(platform::Hwnd, const std::string&) override { unsupported(); }
  bool moveWindow(platform::Hwnd, const platform::Rect&) override { unsupported(); }
  bool setTimer(platform::Hwnd, std::uintptr_t, std::uint32_t) override { unsupported(); }
  bool killTimer(platform::Hwnd, std::uintptr_t) override { unsupported(); }

 private:
  // The noreturn mark lets overrides that owe a result consist of this call alone, with no made-up
  // return value.
  [[noreturn]] static void unsupported();
  FakeWindow* find(platform::Hwnd h);
  // For callers that need the window to exist: it throws where find() returns null.
  FakeWindow& get(platform::Hwnd h);
};

// An action node ("另存为" button) that knows only where it is.
class ActionNode : public platform::IAccObject {
 public:
  platform::AccLocation where;
  // A test sets a failure code here to play a node whose position cannot be read.
  platform::HResult locationResult = platform::hr::kOk;

  platform::HResult location(const platform::AccVariant&, platform::AccLocation& out) override {
    // Written even when locationResult is a failure, so a caller has to go by the returned code
    // and not by the output.
    out = where;
    return locationResult;
  }
  // This and the following queries fail and leave their output untouched, so the node has no
  // children, strings or role to offer.
  platform::HResult childCount(std::int32_t&) override { return platform::hr::kFail; }
  platform::HResult child(const platform::AccVariant&, std::shared_ptr<IAccObject>&) override {
    return platform::hr::kFail;
  }
  platform::HResult stringProperty(std::int32_t, const platform::AccVariant&, std::string&) override {
    return platform::hr::kFail;
  }
  platform::HResult role(const platform::AccVariant&, platform::AccVariant&) override {
    return platform::hr::kFail;
  }
  // There is no enumerator, which fits the failing child calls: a caller must handle null.
  std::shared_ptr<platform::IAccEnum> enumerator() override { return nullptr; }
};

// Keeps each line as a pair of channel and text in the order of arrival. No channel is filtered
// out here, so a test sees just what the log passed on.
class RecordedPanes : public core::ILogPanes {
 public:
  std::vector<std::pair<int, std::string>> lines;
  void appendLine(int channel, const std::string& text) override { lines.emplace_back(channel, text); }
};

}  // namespace fetchora::engine::testing
