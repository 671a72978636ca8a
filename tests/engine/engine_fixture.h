// A simulated desktop with a QQ process, and the program's UI thread with
// its runtime and an open record database, for the engine tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/runtime.h"
#include "platform/sim/desktop.h"
#include "qq_stubs.h"
#include "store/record_store.h"

namespace fetchora::engine::testing {

class RecordedPanes : public core::ILogPanes {
 public:
  std::vector<std::pair<int, std::string>> lines;
  void appendLine(int channel, const std::string& text) override { lines.emplace_back(channel, text); }
};

struct Chat {
  platform::Hwnd hwnd = 0;
  std::shared_ptr<ChatStub> stub;
};

class EngineFixture : public ::testing::Test {
 protected:
  EngineFixture();
  ~EngineFixture() override;

  // A QQ chat window; `width` is its outer width.
  Chat openChat(const std::string& title, sim::AccNodePtr tree, std::int32_t width = 640);
  std::shared_ptr<DialogStub> openDialog(DialogSpec setup) {
    return DialogStub::open(desk(), qq_, std::move(setup));
  }

  // Runs `body` as the program's UI thread with the runtime (its GCF a copy
  // of `gcf`) and the record database.
  sim::Kernel::RunEnd run(std::function<void(core::Runtime&, store::RecordStore&)> body,
                          std::uint64_t until = 3'600'000);

  // Lines of one log channel, in order.
  std::vector<std::string> channel(int c) const;
  bool logged(int c, const std::string& line) const;

  sim::SimDesktop& desk() { return *desktop_; }
  std::uint64_t now() { return desk().kernel().now(); }

  core::TGlobalConfig gcf;
  RecordedPanes panes;

 private:
  std::filesystem::path root_;
  std::unique_ptr<sim::SimDesktop> desktop_;
  platform::ProcessId program_ = 0;
  platform::ProcessId qq_ = 0;
  int opened_ = 0;
};

}  // namespace fetchora::engine::testing
