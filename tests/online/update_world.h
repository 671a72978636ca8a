// A simulated desktop with the program installed, a real web server on
// 127.0.0.1 that serves what the test puts on it (reached with the
// program's HTTP client), and files the running program holds open: they
// can be renamed but neither deleted nor replaced, as on Windows.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "core/runtime.h"
#include "local_http_server.h"
#include "online/update_check.h"
#include "platform/curl/curl_http.h"
#include "platform/sim/desktop.h"
#include "signed_fixtures.h"

namespace fetchora::online::testing {

inline constexpr const char* kProgramFolder = "C:\\Program Files\\Fetchora\\";
inline constexpr const char* kProgramFile = "C:\\Program Files\\Fetchora\\Fetchora.exe";
inline constexpr const char* kLibraryFile = "C:\\Program Files\\Fetchora\\daZurazo.dll";
inline constexpr const char* kTempFolder = "C:\\Users\\me\\AppData\\Local\\Temp";

class FilesInUse : public platform::IFileSystem {
 public:
  explicit FilesInUse(platform::IFileSystem& inner) : inner_(inner) {}

  std::optional<std::uint32_t> attributes(const std::string& p) override { return inner_.attributes(p); }
  bool createDirectory(const std::string& p) override { return inner_.createDirectory(p); }
  bool forceDirectories(const std::string& p) override { return inner_.forceDirectories(p); }
  std::optional<std::uint64_t> fileSize(const std::string& p) override { return inner_.fileSize(p); }
  std::string readFile(const std::string& p) override { return inner_.readFile(p); }
  void writeFile(const std::string& p, const std::string& b) override { inner_.writeFile(p, b); }
  bool deleteFile(const std::string& p) override;
  bool removeDirectory(const std::string& p) override { return inner_.removeDirectory(p); }
  bool moveFile(const std::string& from, const std::string& to, std::uint32_t flags) override;
  std::vector<platform::DirEntry> listDirectory(const std::string& p) override {
    return inner_.listDirectory(p);
  }
  std::string nativePath(const std::string& p) override { return inner_.nativePath(p); }

  // Held open by the running program (the mark follows a rename).
  std::set<std::string> inUse;
  // Moves for which this says true fail, as on a drive that went away.
  std::function<bool(const std::string& from, const std::string& to)> refuseMove;

 private:
  platform::IFileSystem& inner_;
};

// The desktop's services with the files above.
class UpdatePlatform : public platform::Platform {
 public:
  UpdatePlatform(sim::SimDesktop& desk) : desk_(desk), files_(desk.files()) {}
  platform::IClock& clock() override { return desk_.clock(); }
  platform::IThreads& threads() override { return desk_.threads(); }
  platform::IWindows& windows() override { return desk_.windows(); }
  platform::IInput& input() override { return desk_.input(); }
  platform::IAccessibility& accessibility() override { return desk_.accessibility(); }
  platform::IFileSystem& files() override { return files_; }
  platform::IRegistry& registry() override { return desk_.registry(); }
  platform::ISystem& system() override { return desk_.system(); }
  platform::IUserDialogs& dialogs() override { return desk_.dialogs(); }
  platform::IHttp& http() override { return http_; }

  FilesInUse& inUseFiles() { return files_; }

 private:
  sim::SimDesktop& desk_;
  FilesInUse files_;
  curl::CurlHttp http_;
};

struct RecordingHost : IUpdateHost {
  platform::Hwnd mainWindow() override { return 0x5150; }
  void hideForUpdate() override {
    ++hides;
    note("hide");
  }
  void showAfterUpdate() override { note("show"); }
  void releaseInstance() override { note("release"); }
  void endForRestart() override {
    ++restarts;
    note("restart");
  }
  // What the update did to the window, in order, with the failure boxes.
  void note(const std::string& event) {
    std::lock_guard<std::mutex> lock(mutex);
    events.push_back(event);
  }
  int hides = 0;
  int restarts = 0;
  std::mutex mutex;
  std::vector<std::string> events;
};

// Accepts a download that carries the text "signed:".
struct MarkVerifier : ISignatureVerifier {
  void verify(const std::string& bytes) override {
    if (bytes.find("signed:") == std::string::npos) throw SignatureError("not signed");
  }
};

// A file of a release as the mark verifier accepts it: built as `name`,
// version `version`; `tag` tells copies apart.
inline std::string Signed(const std::string& name, const std::string& version, const std::string& tag = "") {
  return MinimalPe("signed:" + name + " " + version + tag, VersionResource(name, version));
}
// The same file with the machine field of its PE header set to `machine`
// (0x14c for a 32-bit x86 build; MinimalPe makes x64 files, 0x8664).
inline std::string BuiltFor(std::string pe, std::uint16_t machine) {
  constexpr std::size_t kMachineField = 0x44;  // MinimalPe's PE header is at 0x40
  pe[kMachineField] = static_cast<char>(machine & 0xff);
  pe[kMachineField + 1] = static_cast<char>(machine >> 8);
  return pe;
}
inline std::string Unsigned(const std::string& name, const std::string& version) {
  return MinimalPe(name + " " + version, VersionResource(name, version));
}

class UpdateWorld : public ::testing::Test {
 protected:
  UpdateWorld();
  ~UpdateWorld() override;

  // The web server's address of `target` (path and query).
  std::string url(const std::string& target) const { return server_.base() + target; }
  // Serves `body` at `target` (path and query, or its whole address).
  void serve(const std::string& target, const std::string& body, int status = 200);
  void serveManifest(const std::string& text) { serve(kManifestPath, text); }
  // The user's answer to the first question.
  void answerFirstQuestion(sim::DialogAnswer::Kind answer) { firstAnswer_ = answer; }

  // Runs CheckUpdate(ver) on the program's UI thread and waits for the task.
  void checkUpdate(const std::string& ver);
  // Runs `body` on the program's UI thread with the program's runtime.
  void onUiThread(const std::function<void(core::Runtime&)>& body);

  std::string read(const std::string& path);
  bool exists(const std::string& path);
  std::vector<std::string> boxTexts();
  std::vector<std::string> requestedUrls();
  std::vector<std::string> openedInShell();
  std::vector<std::string> tempFiles();

  LocalHttpServer server_;
  std::filesystem::path root_;
  std::unique_ptr<sim::SimDesktop> desk_;
  std::unique_ptr<UpdatePlatform> platform_;
  std::unique_ptr<core::Runtime> rt_;
  platform::ProcessId program_ = 0;
  OnlineSettings settings_;
  RecordingHost host_;
  std::shared_ptr<ISignatureVerifier> verifier_ = std::make_shared<MarkVerifier>();
  sim::DialogAnswer::Kind firstAnswer_ = sim::DialogAnswer::Kind::Ok;
  // The installed release.
  const std::string oldProgram_ = Signed("Fetchora.exe", "15.11.20");
  const std::string oldLibrary_ = Signed("daZurazo.dll", "15.11.20");
};

}  // namespace fetchora::online::testing
