/*
 * Builds the world an update test runs in, runs the update there and reports what it did. The
 * constructor prepares settings, desktop, platform and installed files; checkUpdate then runs an
 * Updater inside onUiThread, and the query methods read the recorded boxes, requests, shell calls
 * and remaining files. The runtime works on platform_, whose file calls pass through FilesInUse,
 * while the fixture places and reads files on the desktop directly and so is not held back by the
 * in-use marks.
 */
#include "update_world.h"

#include <random>

#include "core/runtime.h"
#include "core/text.h"

namespace fetchora::online::testing {

namespace {

// Only the looked-up path is lowered here, so the set itself must hold lowered paths or a mark
// would not match.
bool Holds(const std::set<std::string>& paths, const std::string& p) {
  return paths.count(core::LowerAscii(p)) > 0;
}

}  // namespace

bool FilesInUse::deleteFile(const std::string& p) {
  if (Holds(inUse, p)) return false;
  return inner_.deleteFile(p);
}

bool FilesInUse::moveFile(const std::string& from, const std::string& to, std::uint32_t flags) {
  if (refuseMove && refuseMove(core::LowerAscii(from), core::LowerAscii(to))) return false;
  // A marked target blocks the move whatever the flags say, but only while a file of that name
  // exists.
  if (Holds(inUse, to) && inner_.exists(to)) return false;
  if (!inner_.moveFile(from, to, flags)) return false;
  // Marks change only after the move has succeeded. Once Fetchora.exe is renamed to Fetchora.bak,
  // the .bak is the file that cannot be deleted, and the old name is free for a new file.
  if (Holds(inUse, from)) {
    inUse.erase(core::LowerAscii(from));
    inUse.insert(core::LowerAscii(to));
  }
  return true;
}

UpdateWorld::UpdateWorld() {
  settings_.WebServer = server_.base();
  settings_.AfterUpdatePage = url("/welcome.html");
  // Downloads are checked by the verifier below; the setting only has to name someone.
  settings_.TrustedPublisher = std::string(64, 'a');
  // A random number in the folder name keeps test processes that run side by side out of each
  // other's files.
  std::random_device rd;
  root_ = std::filesystem::temp_directory_path() / ("fetchora-online-" + std::to_string(rd()));
  sim::SimDesktopOptions o;
  o.root = root_;
  o.environment = {{"APPDATA", "C:\\Users\\me\\AppData\\Roaming"}, {"TEMP", kTempFolder}};
  desk_ = std::make_unique<sim::SimDesktop>(o);
  // The platform keeps references to the desktop and its file system, so the desktop must exist
  // first and be destroyed later.
  platform_ = std::make_unique<UpdatePlatform>(*desk_);
  program_ = desk_->addProcess(kProgramFile);
  desk_->putFile(kProgramFile, oldProgram_);
  desk_->putFile(kLibraryFile, oldLibrary_);
  desk_->putFile(std::string(kTempFolder) + "\\other.txt", "not ours");
  // The running program and its loaded hook library.
  platform_->inUseFiles().inUse = {core::LowerAscii(kProgramFile), core::LowerAscii(kLibraryFile)};
  // firstAnswer_ is read when the box appears, so a test may still set it after construction.
  // Failure texts go into the host's event list, which shows their order among the hide, show and
  // restart events.
  desk_->simDialogs().setPolicy([this](const sim::DialogRequest& r) {
    sim::DialogAnswer a;
    if (r.text == kAskUpdateText) a.kind = firstAnswer_;
    if (r.text == kFileFailedText || r.text == kManifestFailedText) host_.note(r.text);
    return a;
  });
}

// Users go before what they use: the runtime refers to the platform and the platform to the
// desktop. The folder is removed last, with an error code so that a failed removal does not throw
// from a destructor.
UpdateWorld::~UpdateWorld() {
  rt_.reset();
  platform_.reset();
  desk_.reset();
  std::error_code ec;
  std::filesystem::remove_all(root_, ec);
}

void UpdateWorld::serve(const std::string& target, const std::string& body, int status) {
  // A whole address is cut down to its path and query, because the server is keyed by those;
  // anything else is taken as it is.
  const std::string path = target.starts_with(server_.base()) ? target.substr(server_.base().size()) : target;
  server_.serve(path, {status, body, {}, 0});
}

void UpdateWorld::onUiThread(const std::function<void(core::Runtime&)>& body) {
  const auto end = desk_->kernel().run(
      [&] {
        // The runtime outlives the run: the update's notice box may still be
        // open when the update task ends.
        rt_ = std::make_unique<core::Runtime>(*platform_);
        rt_->GCF.AppPath = kProgramFolder;
        rt_->GCF.AppData = "C:\\Users\\me\\AppData\\Roaming\\Morvane\\";
        platform_->files().forceDirectories(rt_->GCF.AppData);
        body(*rt_);
      },
      program_, 3'600'000);
  // A failed assertion returns from this method only, so a test that called it continues with its
  // next statement.
  ASSERT_EQ(end, sim::Kernel::RunEnd::Finished);
}

void UpdateWorld::checkUpdate(const std::string& ver) {
  onUiThread([&](core::Runtime& rt) {
    Updater updater(rt, host_, settings_, verifier_);
    updater.CheckUpdate(ver);
    // The updater is local to this body, so its task has to end before the object goes out of
    // scope.
    updater.join();
  });
}

std::string UpdateWorld::read(const std::string& path) {
  return desk_->files().readFile(path);
}

bool UpdateWorld::exists(const std::string& path) {
  return desk_->files().exists(path);
}

std::vector<std::string> UpdateWorld::boxTexts() {
  std::vector<std::string> out;
  for (const auto& r : desk_->simDialogs().records()) {
    EXPECT_EQ(r.caption, "Fetchora");
    out.push_back(r.text);
  }
  return out;
}

std::vector<std::string> UpdateWorld::requestedUrls() {
  std::vector<std::string> out;
  for (const std::string& target : server_.requests()) out.push_back(url(target));
  return out;
}

std::vector<std::string> UpdateWorld::openedInShell() {
  std::vector<std::string> out;
  for (const auto& c : desk_->simSystem().shellCalls()) {
    EXPECT_EQ(c.verb, "Open");
    out.push_back(c.file);
  }
  return out;
}

// Gives bare names, not paths, and leaves out the file the constructor put there, so an empty
// result means the update left nothing behind.
std::vector<std::string> UpdateWorld::tempFiles() {
  std::vector<std::string> out;
  for (const auto& e : desk_->files().listDirectory(kTempFolder))
    if (e.name != "other.txt") out.push_back(e.name);
  return out;
}

}  // namespace fetchora::online::testing
