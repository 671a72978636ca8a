/*
 * Runs a window with two buttons and hands its client accessibility object to other processes.
 * runAccServer creates the window and pumps messages; serverProc answers OBJID_CLIENT requests
 * through serveClientObject and leaves other object ids to DefWindowProcW. Closing the window
 * reaches WM_DESTROY, whose quit message ends the loop.
 */
#include "acc_server.h"

#include <windows.h>
// After windows.h:
#include <oleacc.h>

#include "platform/win32/acc_guids.h"
#include "platform/win32/com.h"
#include "platform/win32/utf.h"

namespace fetchora::win32::smoke {

namespace {

LRESULT serveClientObject(HWND hwnd, WPARAM wParam) {
  ComPtr<IAccessible> acc;
  if (FAILED(CreateStdAccessibleObject(hwnd, OBJID_CLIENT, kIidAccessible, acc.receiveVoid()))) return 0;
  // wParam must be the value that came with WM_GETOBJECT. The result keeps its own hold on the
  // object, so acc may release its reference on return.
  return LresultFromObject(kIidAccessible, wParam, acc.get());
}

LRESULT CALLBACK serverProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GETOBJECT:
      // The object id is a 32-bit value and OBJID_CLIENT is negative, so lParam is narrowed first;
      // a zero-extended one would not match.
      if (static_cast<LONG>(lParam) == OBJID_CLIENT) return serveClientObject(hwnd, wParam);
      break;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

void addButton(HWND parent, const wchar_t* text, int x, int id) {
  CreateWindowExW(0, L"Button", text, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, x, 10, 90, 30, parent,
                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
}

}  // namespace

int runAccServer() {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const std::wstring cls = toWide(kAccServerClass);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = &serverProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = cls.c_str();
  RegisterClassExW(&wc);
  HWND window = CreateWindowExW(0, cls.c_str(), L"服务窗口", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 300,
                                120, nullptr, nullptr, wc.hInstance, nullptr);
  if (!window) return 2;
  // checkServedClient expects exactly two children, so adding or dropping a button breaks that
  // check.
  addButton(window, L"另存为", 10, 1);
  addButton(window, L"取消", 110, 2);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  CoUninitialize();
  return 0;
}

}  // namespace fetchora::win32::smoke
