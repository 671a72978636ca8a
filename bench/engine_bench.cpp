// Cost of one chat-window scan: a QQ chat window with a long message history
// and ten pending offers, walked as the receive worker walks it. The
// accessibility calls per scan must not grow with the history.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "core/runtime.h"
#include "core/window_snapshot.h"
#include "engine/chat_window_scan.h"
#include "platform/sim/desktop.h"
#include "platform/sim/qq_chat_tree.h"
#include "platform/sim/qq_world.h"

namespace {

using namespace fetchora;

// The chat window's tree built once, so that the scan alone is measured
// (QQ's simulated window builds its tree anew for every client object).
class BuiltChat : public sim::WindowBehaviour {
 public:
  explicit BuiltChat(sim::AccNodePtr tree) : tree_(std::move(tree)) {}
  sim::AccessibleClient accessible(platform::Hwnd) override { return {true, tree_}; }

 private:
  sim::AccNodePtr tree_;
};

// The save stage is not part of the walk.
class NoSaving : public engine::IOfferSaving {
 public:
  void StartReply(const std::vector<core::TSaveFile>&) override {}
  engine::DialogSeen SaveFilePro(core::TSaveFile&, const engine::ClickFacts&) override { return {}; }
  bool dialogOpenFor(platform::Hwnd) override { return false; }
  void closeDialogsOf(platform::Hwnd) override {}
  bool SaveAllFolder(std::vector<core::TSaveFile>&) override { return true; }
  bool FitInOneFolder(const std::vector<core::TSaveFile>&) override { return true; }
  void GiveUpOffer(const core::TSaveFile&, const std::string&, bool) override {}
  void GiveUpAgain(const core::TSaveFile&, const std::string&) override {}
  int givenUpEarlier(platform::Hwnd, const std::string&) override { return 0; }
};

void BM_ChatWindowScan(benchmark::State& state) {
  const int historyNodes = static_cast<int>(state.range(0));
  std::random_device rd;
  sim::SimDesktopOptions options;
  options.root = std::filesystem::temp_directory_path() / ("fetchora-bench-" + std::to_string(rd()));
  {
    sim::SimDesktop desk(options);
    const platform::ProcessId program = desk.addProcess("C:\\Program Files\\Fetchora\\Fetchora.exe");
    sim::QqWorld qq(desk);
    qq.startClient("10001");
    sim::ChatSpec setup;
    setup.id = "alice";
    setup.account = "10001";
    setup.title = "Alice";
    setup.tree.historyNodes = historyNodes;
    sim::QqChat& chat = qq.openChat(setup);
    for (int i = 0; i < 10; ++i) chat.offer({.name = "file" + std::to_string(i) + ".txt"});
    const platform::Rect r = desk.windows().windowRect(chat.handle());
    sim::ChatTreeInput in{setup.title, r.width(), r.height(), &chat.offers(), true};
    desk.simWindows().table().find(chat.handle())->behaviour =
        std::make_shared<BuiltChat>(sim::buildChatTree(in, setup.tree));

    desk.kernel().run(
        [&] {
          core::Runtime rt(desk);
          engine::ScanState scan;
          NoSaving saving;
          int offers = 0;
          engine::ChatWindowScan scanner(
              rt, rt.GCF, scan,
              [&](const core::TWinInfo&, const std::shared_ptr<platform::IAccObject>&,
                  const platform::AccVariant&, const std::string&, const std::string&, int) { ++offers; },
              saving);
          const core::TWinInfo info = core::GetWinInfo(rt, chat.handle());
          const std::uint64_t callsBefore = desk.simAccessibility().callCount();
          for (auto _ : state) scanner.WaitRevFile(info);
          const double scans = static_cast<double>(state.iterations());
          state.counters["acc_calls_per_scan"] =
              static_cast<double>(desk.simAccessibility().callCount() - callsBefore) / scans;
          state.counters["offers_per_scan"] = offers / scans;
        },
        program, std::nullopt);
  }
  std::error_code ec;
  std::filesystem::remove_all(options.root, ec);
}

BENCHMARK(BM_ChatWindowScan)->Arg(0)->Arg(50000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
