/*
 * Runs engine code on a simulated desktop with a program process, a QQ process and stubbed chat
 * windows, over a temporary folder of its own. A test sets gcf and opens its chats, then run
 * executes its body inside the simulated kernel with a new runtime and record store. The log lines
 * gather in panes, where channel and logged look them up afterwards.
 */
#include "engine_fixture.h"

#include <algorithm>
#include <random>

namespace fetchora::engine::testing {

namespace {
constexpr const char* kDataFolder = "C:\\Users\\me\\AppData\\Roaming\\Morvane\\";
}

EngineFixture::EngineFixture() {
  std::random_device rd;
  root_ = std::filesystem::temp_directory_path() / ("fetchora-engine-" + std::to_string(rd()));
  sim::SimDesktopOptions options;
  options.root = root_;
  options.environment = {{"APPDATA", "C:\\Users\\me\\AppData\\Roaming"}};
  desktop_ = std::make_unique<sim::SimDesktop>(options);
  program_ = desktop_->addProcess("C:\\Program Files\\Fetchora\\Fetchora.exe");
  qq_ = desktop_->addProcess("C:\\Program Files\\Tencent\\QQ\\Bin\\QQ.exe");
  gcf.SavePath = "D:\\Recv\\<昵称>\\";
  gcf.SaveFile = "<文件名>";
}

EngineFixture::~EngineFixture() {
  // The desktop is rooted in this folder, so it goes first. With the error_code a failed removal
  // does not throw out of the destructor.
  desktop_.reset();
  std::error_code ec;
  std::filesystem::remove_all(root_, ec);
}

Chat EngineFixture::openChat(const std::string& title, sim::AccNodePtr tree, std::int32_t width) {
  auto stub = std::make_shared<ChatStub>();
  stub->tree = std::move(tree);
  sim::SimWindow w;
  w.className = "TXGuiFoundation";
  w.title = title;
  // Each window opened moves the next one 20 to the right: with opened_ at 2 and a width of 640 it
  // spans 140 to 780.
  w.rect = {100 + 20 * opened_, 100, 100 + 20 * opened_ + width, 660};
  w.process = qq_;
  w.thread = desk().foreignThread(qq_);
  w.behaviour = stub;
  ++opened_;
  return {desk().simWindows().open(std::move(w), false), stub};
}

sim::Kernel::RunEnd EngineFixture::run(std::function<void(core::Runtime&, store::RecordStore&)> body,
                                       std::uint64_t until) {
  return desk().kernel().run(
      [this, body = std::move(body)] {
        core::Runtime rt(desk());
        // The settings are handed over here, so a test changes gcf before it calls run.
        rt.GCF = gcf;
        rt.log.attach(&panes);
        desk().files().forceDirectories(kDataFolder);
        store::RecordStore db(desk(), kDataFolder);
        db.OpenDatabase();
        body(rt, db);
        // Flushed while panes is still attached, so that lines still pending reach it.
        rt.log.flushPending();
        rt.log.detach();
      },
      program_, until);
}

std::vector<std::string> EngineFixture::channel(int c) const {
  std::vector<std::string> out;
  for (const auto& [ch, text] : panes.lines)
    if (ch == c) out.push_back(text);
  return out;
}

bool EngineFixture::logged(int c, const std::string& line) const {
  const auto lines = channel(c);
  // The whole line must match; a part of it is not enough.
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace fetchora::engine::testing
