// A small stand-in for the desktop: Windows paths mapped into a temporary
// folder, real threads with recursive locks, a settable local time, and
// message boxes and save dialogs that answer from a script and record what
// they were asked. Everything else throws.
// It stays beside the simulated desktop for what that one cannot make: real
// threads racing on one shared connection (the sim runs one thread at a
// time), a clock that hands control to the test at every sleep so another
// connection can take or drop a lock at an exact step, and a file that can
// be read and written but neither deleted nor moved.
#pragma once

#include <atomic>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace fetchora::store::testing {

class TempFiles : public platform::IFileSystem {
 public:
  TempFiles();
  ~TempFiles() override;
  // The Linux path of a Windows path ("C:\a\b" -> <root>/C/a/b).
  std::filesystem::path local(const std::string& path) const;

  std::optional<std::uint32_t> attributes(const std::string& path) override;
  bool createDirectory(const std::string& path) override;
  bool forceDirectories(const std::string& path) override;
  std::optional<std::uint64_t> fileSize(const std::string& path) override;
  std::string readFile(const std::string& path) override;
  void writeFile(const std::string& path, const std::string& bytes) override;
  bool deleteFile(const std::string& path) override;
  bool removeDirectory(const std::string& path) override;
  bool moveFile(const std::string& from, const std::string& to, std::uint32_t flags) override;
  std::vector<platform::DirEntry> listDirectory(const std::string& path) override;
  std::string nativePath(const std::string& path) override;

  // Paths that can be neither deleted nor moved, as a file another program
  // holds open.
  std::set<std::string> undeletable;

 private:
  std::filesystem::path root_;
};

class FakeClock : public platform::IClock {
 public:
  // Time passes only in sleeps.
  std::uint32_t tickCount() override { return ticks_; }
  void sleep(std::uint32_t ms) override {
    ticks_ += ms;
    if (onSleep) onSleep(ms);
  }
  // Called for each sleep (the store waiting for a locked file).
  std::function<void(std::uint32_t)> onSleep;
  platform::LocalTime localTime() override;
  void set(int y, int mo, int d, int h, int mi, int s);

 private:
  std::mutex mutex_;
  std::atomic<std::uint32_t> ticks_{0};
  platform::LocalTime now_{2026, 12, 15, 10, 30, 0, 0, 2};
};

class RealThreads : public platform::IThreads {
 public:
  std::shared_ptr<platform::IThread> start(std::string name, std::function<void()> body) override;
  platform::ThreadId currentThreadId() override;
  std::unique_ptr<platform::IEvent> createEvent(bool, bool) override;
  std::unique_ptr<platform::ILock> createLock() override;
  bool postThreadMessage(platform::ThreadId, std::uint32_t, std::uint64_t, std::int64_t) override;
  bool peekMessage(platform::Msg&, bool) override;
  bool getMessage(platform::Msg&) override;
  void dispatchMessage(const platform::Msg&) override;
  void postQuitMessage(int) override;
  std::uint32_t msgWaitForEvent(platform::IEvent*, std::uint32_t) override;
  std::uint32_t lastError() override { return 0; }
  std::string errorText(std::uint32_t) override { return {}; }

 private:
  std::atomic<platform::ThreadId> nextId_{100};
};

struct BoxCall {
  platform::Hwnd owner;
  std::string text;
  std::string caption;
  std::uint32_t flags;
};

struct SaveCall {
  std::string title;
  std::vector<platform::FileFilter> filters;
  std::string defaultExt;
  std::string fileName;
};

class ScriptedDialogs : public platform::IUserDialogs {
 public:
  int messageBox(platform::Hwnd owner, const std::string& text, const std::string& caption,
                 std::uint32_t flags) override;
  std::optional<platform::SaveDialogResult> saveFile(platform::Hwnd owner, const std::string& title,
                                                     const std::vector<platform::FileFilter>& filters,
                                                     const std::string& defaultExt,
                                                     const std::string& fileName) override;
  std::optional<std::string> browseFolder(platform::Hwnd, const std::string&, const std::string&) override;
  std::optional<std::string> inputBox(const std::string&, const std::string&, const std::string&) override;

  std::vector<BoxCall> boxes;
  std::deque<int> boxAnswers;  // mb::kIdOk when empty
  std::vector<SaveCall> saves;
  std::optional<platform::SaveDialogResult> saveAnswer;
};

class RecordingSystem : public platform::ISystem {
 public:
  platform::ProcessId currentProcessId() override { return 1; }
  std::string ownImagePath() override;
  std::optional<std::string> processImagePath(platform::ProcessId) override;
  std::optional<std::vector<platform::ProcessEntry>> processList() override;
  std::unique_ptr<platform::IModule> loadLibrary(const std::string&) override;
  std::unique_ptr<platform::INamedMutex> createNamedMutex(const std::string&) override;
  bool enablePrivilege(const std::string&) override;
  bool exitWindows(std::uint32_t) override;
  [[noreturn]] void exitProcess(int) override;
  std::optional<std::string> environment(const std::string&) override;
  bool shellExecute(platform::Hwnd owner, const std::string& verb, const std::string& file,
                    const std::string& params, const std::string& dir, int show) override;
  std::string specialFolderPath(int) override;
  std::string utf8ToAnsi(const std::string& s) override { return s; }
  std::string ansiToUtf8(const std::string& s) override { return s; }
  std::string codePageToUtf8(unsigned, const std::string& bytes) override { return bytes; }
  std::string longTimeFormat() override { return "H:mm:ss"; }

  struct Shell {
    std::string verb, file;
    int show;
  };
  std::vector<Shell> shells;
};

class FakePlatform : public platform::Platform {
 public:
  platform::IClock& clock() override { return clock_; }
  platform::IThreads& threads() override { return threads_; }
  platform::IWindows& windows() override;
  platform::IInput& input() override;
  platform::IAccessibility& accessibility() override;
  platform::IFileSystem& files() override { return files_; }
  platform::IRegistry& registry() override;
  platform::ISystem& system() override { return system_; }
  platform::IUserDialogs& dialogs() override { return dialogs_; }
  platform::IHttp& http() override;

  FakeClock clock_;
  RealThreads threads_;
  TempFiles files_;
  RecordingSystem system_;
  ScriptedDialogs dialogs_;
};

}  // namespace fetchora::store::testing
