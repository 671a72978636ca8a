/*
 * Gives each test a simulated desktop in a temporary directory of its own, with one process for
 * the program and one for QQ. Chat windows are opened as stubs that belong to the QQ process, and
 * a test body runs as the program on the simulated kernel.
 */
#include "reply_fixture.h"

#include <random>

namespace fetchora::replies::testing {

ReplyFixture::ReplyFixture() {
  std::random_device rd;
  root_ = std::filesystem::temp_directory_path() / ("fetchora-replies-" + std::to_string(rd()));
  sim::SimDesktopOptions options;
  options.root = root_;
  options.environment = {{"APPDATA", "C:\\Users\\me\\AppData\\Roaming"}};
  desktop_ = std::make_unique<sim::SimDesktop>(options);
  program_ = desktop_->addProcess("C:\\Program Files\\Fetchora\\Fetchora.exe");
  qq_ = desktop_->addProcess("C:\\Program Files\\Tencent\\QQ\\Bin\\QQ.exe");
}

ReplyFixture::~ReplyFixture() {
  // The desktop goes first, so that nothing of it still uses the directory when that is removed.
  // The error code keeps a failed removal from throwing out of the destructor.
  desktop_.reset();
  std::error_code ec;
  std::filesystem::remove_all(root_, ec);
}

Chat ReplyFixture::openChat(const std::string& title) {
  auto window = std::make_shared<ChatWindowStub>(desk());
  sim::SimWindow w;
  w.className = "TXGuiFoundation";
  w.title = title;
  // Each further window lies 20 pixels to the right: the first spans 100 to 740, the second 120 to
  // 760.
  w.rect = {100 + 20 * opened_, 100, 740 + 20 * opened_, 660};
  w.process = qq_;
  w.behaviour = window;
  ++opened_;
  return {desk().simWindows().open(std::move(w), false), window};
}

sim::Kernel::RunEnd ReplyFixture::runProgram(std::function<void(core::Runtime&)> body) {
  return desk().kernel().run(
      [this, body = std::move(body)] {
        core::Runtime rt(desk());
        rt.GCF.User = kSignature;
        rt.GCF.Reply = {kDefaultStartMsg, kDefaultEndMsg, kDefaultFailMsg, true, true, false};
        body(rt);
      },
      program_, std::nullopt);
}

}  // namespace fetchora::replies::testing
