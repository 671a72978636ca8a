// The simulated desktop with the default reply settings (start and finished
// replies on, failed off) and the simulated QQ's chat windows.
#pragma once

#include <memory>
#include <string>

#include "tests/support/sim_fixture.h"

namespace fetchora::replies::testing {

inline constexpr const char* kSignature = "Morvane工作室";
inline constexpr const char* kDefaultStartMsg =
    "您好，现在是Fetchora，请在文件名上标明规格要求\r\n如有接收失败或中断，请重新发送！\r\n接收文件开始:<"
    "文件名>";
inline constexpr const char* kDefaultEndMsg = "成功接收（<数量>）文件(文件夹):\r\n<文件名>";
inline constexpr const char* kDefaultFailMsg = "接收文件失败:\r\n<文件名>";

class ReplyFixture : public fetchora::testing::SimFixture {
 protected:
  ReplyFixture() {
    gcf.User = kSignature;
    gcf.Reply = {kDefaultStartMsg, kDefaultEndMsg, kDefaultFailMsg, true, true, false};
  }

  sim::Kernel::RunEnd runProgram(std::function<void(core::Runtime&)> body) { return runUi(std::move(body)); }
};

}  // namespace fetchora::replies::testing
