// The simulated desktop with the engine's settings (files go to
// D:\Recv\<nick>\ under their own names) and QQ chat windows and dialogs
// played by the stubs of qq_stubs.h.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "qq_stubs.h"
#include "tests/support/sim_fixture.h"

namespace fetchora::engine::testing {

struct Chat {
  platform::Hwnd hwnd = 0;
  std::shared_ptr<ChatStub> stub;
};

class EngineFixture : public fetchora::testing::SimFixture {
 protected:
  EngineFixture() {
    gcf.SavePath = "D:\\Recv\\<昵称>\\";
    gcf.SaveFile = "<文件名>";
  }

  // A QQ chat window; `width` is its outer width.
  Chat openChat(const std::string& title, sim::AccNodePtr tree, std::int32_t width = 640) {
    auto stub = std::make_shared<ChatStub>();
    stub->tree = std::move(tree);
    return {openQqWindow(title, stub, width), stub};
  }
  std::shared_ptr<DialogStub> openDialog(DialogSpec setup) {
    return DialogStub::open(desk(), qq(), std::move(setup));
  }

  // Runs `body` as the program's UI thread with the runtime and the record
  // store, for an hour of virtual time at most.
  sim::Kernel::RunEnd run(std::function<void(core::Runtime&, store::RecordStore&)> body) {
    return runWithStore(std::move(body), 3'600'000);
  }
};

}  // namespace fetchora::engine::testing
