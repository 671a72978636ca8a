// The simulated desktop with the engine's settings (files go to
// D:\Recv\<nick>\ under their own names) and the simulated QQ's chat
// windows and Save-as / folder dialogs.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "platform/sim/qq_dialog.h"
#include "tests/support/sim_fixture.h"

namespace fetchora::engine::testing {

class EngineFixture : public fetchora::testing::SimFixture {
 protected:
  EngineFixture() {
    gcf.SavePath = "D:\\Recv\\<昵称>\\";
    gcf.SaveFile = "<文件名>";
  }

  using SimFixture::openChat;
  // A chat window of the simulated QQ that shows `tree` as its client
  // (null: a client object without children); `width` is its outer width.
  sim::QqChat& openChat(const std::string& title, sim::AccNodePtr tree, std::int32_t width = 640) {
    return openChat(title, given(std::move(tree)), width);
  }
  static sim::ChatTreeOptions given(sim::AccNodePtr tree) {
    sim::ChatTreeOptions o;
    o.kind = sim::ChatTree::Given;
    o.given = std::move(tree);
    return o;
  }
  // A Save-as or folder dialog of the simulated QQ's, opened now; what it
  // confirms goes nowhere (the tests look at its boxes).
  std::shared_ptr<sim::QqDialog> openDialog(sim::QqDialogSpec setup) {
    const sim::QqClient& client = *qqWorld().client(fetchora::testing::kQqAccount);
    setup.process = client.pid;
    setup.thread = client.thread;
    if (setup.startFolder.empty()) setup.startFolder = client.receiveFolder();
    setup.rect = {600, 300, 1160, 720};
    auto dialog = std::make_shared<sim::QqDialog>(
        desk().simWindows(), desk().simFiles(), std::move(setup), [](const std::string&) {}, [] {});
    dialog->open();
    return dialog;
  }

  // Runs `body` as the program's UI thread with the runtime and the record
  // store, for an hour of virtual time at most.
  sim::Kernel::RunEnd run(std::function<void(core::Runtime&, store::RecordStore&)> body) {
    return runWithStore(std::move(body), 3'600'000);
  }
};

}  // namespace fetchora::engine::testing
