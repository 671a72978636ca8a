// A simulated desktop with QQ chat windows, and the program's UI thread
// with its runtime, for the reply and watcher tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "chat_window_stub.h"
#include "core/runtime.h"
#include "platform/sim/desktop.h"

namespace fetchora::replies::testing {

inline constexpr const char* kSignature = "Morvane工作室";
inline constexpr const char* kDefaultStartMsg =
    "您好，现在是Fetchora，请在文件名上标明规格要求\r\n如有接收失败或中断，请重新发送！\r\n接收文件开始:<"
    "文件名>";
inline constexpr const char* kDefaultEndMsg = "成功接收（<数量>）文件(文件夹):\r\n<文件名>";
inline constexpr const char* kDefaultFailMsg = "接收文件失败:\r\n<文件名>";

struct Chat {
  platform::Hwnd hwnd = 0;
  std::shared_ptr<ChatWindowStub> window;
};

class ReplyFixture : public ::testing::Test {
 protected:
  ReplyFixture();
  ~ReplyFixture() override;

  // A chat window of the QQ process; later windows get greater handles.
  Chat openChat(const std::string& title);
  void closeWindow(platform::Hwnd h) { desk().simWindows().close(h); }

  // Runs `body` as the program's UI thread with a runtime whose reply
  // settings are the defaults (start and finished on, failed off).
  sim::Kernel::RunEnd runProgram(std::function<void(core::Runtime&)> body);

  sim::SimDesktop& desk() { return *desktop_; }
  std::uint64_t now() { return desk().kernel().now(); }

 private:
  std::filesystem::path root_;
  std::unique_ptr<sim::SimDesktop> desktop_;
  platform::ProcessId program_ = 0;
  platform::ProcessId qq_ = 0;
  int opened_ = 0;
};

}  // namespace fetchora::replies::testing
