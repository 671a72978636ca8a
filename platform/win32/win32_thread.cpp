#include "platform/win32/win32_thread.h"

#include <process.h>

#include <exception>

#include "platform/win32/utf.h"
#include "platform/win32/win32_error.h"
#include "platform/win32/win32_event.h"

namespace fetchora::win32 {

namespace {

// What the new thread needs; it owns this once it runs.
struct StartData {
  std::string name;
  std::function<void()> body;
  HANDLE queueReady = nullptr;  // owned by the starting thread, which waits on it
};

// SetThreadDescription exists from Windows 10 1607 on; older systems go
// without thread names.
void nameCurrentThread(const std::string& name) {
  using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  FARPROC proc = kernel ? GetProcAddress(kernel, "SetThreadDescription") : nullptr;
  if (!proc || name.empty()) return;
  auto setDescription = reinterpret_cast<SetDescription>(reinterpret_cast<void (*)()>(proc));
  setDescription(GetCurrentThread(), toWide(name).c_str());
}

void reportEscapedError(const std::string& name, const char* what) {
  OutputDebugStringW(toWide("thread " + name + " ended by an exception: " + what + "\n").c_str());
}

unsigned __stdcall threadMain(void* arg) {
  std::unique_ptr<StartData> data(static_cast<StartData*>(arg));
  // Creates the message queue before anyone can post to this thread.
  MSG msg;
  PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
  SetEvent(data->queueReady);
  nameCurrentThread(data->name);
  try {
    data->body();
  } catch (const std::exception& e) {
    // Nothing above this frame could handle it; keep the process alive.
    reportEscapedError(data->name, e.what());
  }
  return 0;
}

}  // namespace

std::shared_ptr<Win32Thread> Win32Thread::start(const std::string& name, std::function<void()> body) {
  Win32Event queueReady(true, false);
  auto data = std::make_unique<StartData>(StartData{name, std::move(body), queueReady.handle()});
  unsigned id = 0;
  const auto raw = _beginthreadex(nullptr, 0, &threadMain, data.get(), 0, &id);
  if (raw == 0) throw Win32Error("_beginthreadex", static_cast<std::uint32_t>(_doserrno));
  data.release();  // the thread owns it now
  UniqueHandle handle(reinterpret_cast<HANDLE>(raw));
  queueReady.wait(INFINITE);
  return std::shared_ptr<Win32Thread>(new Win32Thread(std::move(handle), id));
}

void Win32Thread::join() {
  WaitForSingleObject(handle_.get(), INFINITE);
}

bool Win32Thread::finished() const {
  return WaitForSingleObject(handle_.get(), 0) == WAIT_OBJECT_0;
}

}  // namespace fetchora::win32
