/*
 * Gives each fixture a simulated desktop on its own temporary folder and runs test bodies as the
 * program's process. The helpers build on one another: runWithStore opens a store inside runUi,
 * which sets up a runtime and log panes inside a kernel run. run also halts the kernel afterwards,
 * while the others leave that to the test or the destructor. The QQ world is created on first use.
 */
#include "tests/support/sim_fixture.h"

#include <atomic>
#include <random>

namespace fetchora::testing {

namespace {

std::filesystem::path FreshFolder() {
  // The counter separates fixtures within one process and the random number separates processes.
  static std::atomic<int> made{0};
  return std::filesystem::temp_directory_path() /
         ("fetchora-test-" + std::to_string(std::random_device{}()) + "-" + std::to_string(made++));
}

}  // namespace

SimFixture::SimFixture(std::uint32_t startTick) : root_(FreshFolder()) {
  std::filesystem::create_directories(root_);
  sim::SimDesktopOptions o;
  o.root = root_;
  o.kernel.startTick = startTick;
  o.environment = {{"APPDATA", "C:\\Users\\me\\AppData\\Roaming"},
                   {"TEMP", "C:\\Users\\me\\AppData\\Local\\Temp"}};
  desktop_ = std::make_unique<sim::SimDesktop>(o);
  program_ = desktop_->addProcess("C:\\Program Files\\Fetchora\\Fetchora.exe");
}

SimFixture::~SimFixture() {
  // The world was built on the desktop, so it goes first; the folder is removed once neither is
  // left.
  world_.reset();
  desktop_.reset();
  std::error_code ec;
  std::filesystem::remove_all(root_, ec);
}

void SimFixture::run(std::function<void()> body) {
  desk().kernel().run(std::move(body), program_, std::nullopt);
  desk().kernel().halt();
}

sim::Kernel::RunEnd SimFixture::runProgram(std::function<void()> body, std::uint64_t until) {
  return desk().kernel().run(std::move(body), program_, until);
}

sim::Kernel::RunEnd SimFixture::runUi(std::function<void(core::Runtime&)> body,
                                      std::optional<std::uint64_t> until) {
  return desk().kernel().run(
      [this, body = std::move(body)] {
        core::Runtime rt(desk());
        rt.GCF = gcf;
        rt.log.attach(&panes);
        body(rt);
        // Pushes out lines still waiting before the panes are detached; otherwise checks made
        // after the run could miss them.
        rt.log.flushPending();
        rt.log.detach();
      },
      program_, until);
}

sim::Kernel::RunEnd SimFixture::runWithStore(std::function<void(core::Runtime&, store::RecordStore&)> body,
                                             std::optional<std::uint64_t> until) {
  return runUi(
      [this, body = std::move(body)](core::Runtime& rt) {
        desk().files().forceDirectories(kDataFolder);
        // Local to this body, so the store is destroyed before runUi flushes the log and drops the
        // runtime. A test must not keep the reference.
        store::RecordStore db(desk(), kDataFolder);
        db.OpenDatabase();
        body(rt, db);
      },
      until);
}

sim::QqWorld& SimFixture::qqWorld() {
  if (!world_) {
    // Later calls return this same world, so the client is started only once.
    world_ = std::make_unique<sim::QqWorld>(desk());
    world_->startClient(kQqAccount);
  }
  return *world_;
}

sim::ChatSpec SimFixture::chatSpec(const std::string& title, std::int32_t width) {
  sim::ChatSpec setup;
  setup.id = "chat" + std::to_string(opened_);
  setup.account = kQqAccount;
  setup.title = title;
  // Each window sits 20 further right than the last. With two made before and a width of 500, the
  // rectangle is 140, 100, 640, 660.
  setup.rect = {100 + 20 * opened_, 100, 100 + 20 * opened_ + width, 660};
  // Counted when the spec is made, so a spec that is never opened still uses up its number and id.
  ++opened_;
  return setup;
}

sim::QqChat& SimFixture::openChat(const std::string& title, sim::ChatTreeOptions tree, std::int32_t width) {
  sim::ChatSpec setup = chatSpec(title, width);
  setup.tree = std::move(tree);
  return openChat(std::move(setup));
}

}  // namespace fetchora::testing
