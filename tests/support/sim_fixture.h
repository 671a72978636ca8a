// A simulated desktop on a fresh host folder with the program's process,
// and the optional parts a test takes: the simulated QQ with its chat
// windows, the program's UI thread with its runtime and recorded log panes,
// and an open record store.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/runtime.h"
#include "platform/sim/desktop.h"
#include "platform/sim/qq_world.h"
#include "store/record_store.h"
#include "tests/support/recorded_panes.h"

namespace fetchora::testing {

inline constexpr const char* kDataFolder = "C:\\Users\\me\\AppData\\Roaming\\Morvane\\";
// The account of the simulated QQ client that qqWorld() starts.
inline constexpr const char* kQqAccount = "10001";

class SimFixture : public ::testing::Test {
 protected:
  // `startTick`: the tick count when the run starts (close to 2^32 to test
  // the wrap).
  explicit SimFixture(std::uint32_t startTick = sim::KernelOptions{}.startTick);
  ~SimFixture() override;

  // --- the program's side -------------------------------------------
  // Runs `body` as the program's first thread until everything has ended.
  void run(std::function<void()> body);
  // Runs `body` as the program's first thread until it ends or `until` ms.
  sim::Kernel::RunEnd runProgram(std::function<void()> body, std::uint64_t until = 600'000);
  // Runs `body` as the program's UI thread with a runtime (its GCF a copy of
  // `gcf`) whose log shows in `panes`.
  sim::Kernel::RunEnd runUi(std::function<void(core::Runtime&)> body,
                            std::optional<std::uint64_t> until = std::nullopt);
  // runUi with the record store open on the data folder.
  sim::Kernel::RunEnd runWithStore(std::function<void(core::Runtime&, store::RecordStore&)> body,
                                   std::optional<std::uint64_t> until = std::nullopt);

  core::TGlobalConfig gcf;
  RecordedPanes panes;

  // --- QQ's side ----------------------------------------------------
  // The simulated QQ with a client signed in as kQqAccount, started on
  // first use.
  sim::QqWorld& qqWorld();
  // The setup of a chat window of that client titled `title`, `width` wide;
  // later chats get greater handles and lie further right.
  sim::ChatSpec chatSpec(const std::string& title, std::int32_t width = 640);
  sim::QqChat& openChat(sim::ChatSpec setup) { return qqWorld().openChat(std::move(setup)); }
  sim::QqChat& openChat(const std::string& title, sim::ChatTreeOptions tree = {}, std::int32_t width = 640);

  sim::SimDesktop& desk() { return *desktop_; }
  platform::ProcessId program() const { return program_; }
  std::uint64_t now() { return desk().kernel().now(); }
  // The host folder that holds the drives (D: is root()/"D").
  const std::filesystem::path& root() const { return root_; }

 private:
  std::filesystem::path root_;
  std::unique_ptr<sim::SimDesktop> desktop_;
  std::unique_ptr<sim::QqWorld> world_;
  platform::ProcessId program_ = 0;
  int opened_ = 0;
};

}  // namespace fetchora::testing
