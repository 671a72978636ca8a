/*
 * Checks how failed HRESULTs become exceptions and how text passes through the clipboard. The
 * clipboard part writes through ClipboardScope, lets the scope close, then reads back with plain
 * Windows calls, so the wrapper is not tested by itself. A MessageWindow owns the clipboard
 * meanwhile and must outlive both steps.
 */
#include <windows.h>

#include <cstring>
#include <string>

#include "platform/win32/clipboard.h"
#include "platform/win32/utf.h"
#include "platform/win32/win32_error.h"
#include "smoke_groups.h"

namespace fetchora::win32::smoke {

namespace {

// A hidden message-only window to own the clipboard.
class MessageWindow {
 public:
  MessageWindow()
      : hwnd_(CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              GetModuleHandleW(nullptr), nullptr)) {}
  ~MessageWindow() {
    if (hwnd_) DestroyWindow(hwnd_);
  }
  // A copy would destroy the same window a second time.
  MessageWindow(const MessageWindow&) = delete;
  MessageWindow& operator=(const MessageWindow&) = delete;
  HWND get() const { return hwnd_; }

 private:
  HWND hwnd_;
};

void checkHResults(Checks& c) {
  struct Case {
    const char* name;
    HRESULT hr;
    bool throws;
  };
  const Case cases[] = {
      {"S_OK", S_OK, false},
      {"S_FALSE", S_FALSE, false},
      {"E_FAIL", E_FAIL, true},
      {"E_NOINTERFACE", E_NOINTERFACE, true},
      {"access denied", HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED), true},
  };
  // Success is any value that is not negative, so S_FALSE, which is 1, must pass. Access denied,
  // Windows error 5, becomes 0x80070005 and must keep that full code in the exception.
  for (const Case& k : cases) {
    bool threw = false;
    bool codeKept = false;
    try {
      throwIfFailed(k.hr, "call");
    } catch (const Win32Error& e) {
      threw = true;
      codeKept = e.code == static_cast<std::uint32_t>(k.hr);
    }
    c.expect(std::string("hresult: ") + k.name + (k.throws ? " throws with its code" : " passes"),
             threw == k.throws && (!threw || codeKept));
  }
}

std::wstring clipboardText(HWND owner) {
  if (!OpenClipboard(owner)) return L"(not open)";
  // The two bracketed results show which step failed, and neither equals the text under test.
  std::wstring text = L"(none)";
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* p = static_cast<const wchar_t*>(GlobalLock(data))) {
      // The text is copied while the memory is locked; the pointer is no longer valid to use once
      // the clipboard is closed.
      text = p;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

void checkClipboard(Checks& c) {
  const MessageWindow owner;
  const std::wstring text = toWide("日志第一行\r\nsecond line");
  {
    ClipboardScope clipboard(owner.get());
    clipboard.empty();
    // The size is in bytes and includes the terminating zero: 18 characters plus 1, times 2, is
    // 38. clipboardText reads up to that zero.
    clipboard.put(CF_UNICODETEXT, copyToGlobalMemory(text.c_str(), (text.size() + 1) * sizeof(wchar_t)));
  }
  c.expect("clipboard: the text put is the text read", clipboardText(owner.get()) == text);
  c.expect("clipboard: closed when the scope ends", GetOpenClipboardWindow() == nullptr);
}

}  // namespace

void checkHandles(Win32Platform&, Checks& c) {
  checkHResults(c);
  checkClipboard(c);
}

}  // namespace fetchora::win32::smoke
