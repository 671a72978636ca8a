/*
 * Backs the test platform's calls with the real machine or with a script. File calls turn their
 * Windows path into one below a temporary folder through local() and then use std::filesystem or
 * file streams; nativePath hands out the same mapped path, so a database library can open the file
 * directly. Threads and locks are the standard library's own. Dialogs and shell calls only add to
 * public lists that a test reads afterwards, and the stubs end in notHere(), which throws
 * std::logic_error.
 */
#include "fake_platform.h"

#include <atomic>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fetchora::store::testing {
namespace fs = std::filesystem;
namespace {

[[noreturn]] void notHere() {
  throw std::logic_error("not supported by the test platform");
}

// Folds only A to Z, so "C:\Data" becomes "c:\data" and the bytes of non-ASCII UTF-8 letters stay
// as they are. deleteFile and moveFile look paths up in undeletable this way, so its entries must
// be written in lower case.
std::string lowerAscii(std::string s) {
  for (auto& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The thread that holds the lock may take it again, by lock() or tryLock(), and must call unlock()
// once for each time.
class RecursiveLock : public platform::ILock {
 public:
  void lock() override { m_.lock(); }
  bool tryLock() override { return m_.try_lock(); }
  void unlock() override { m_.unlock(); }

 private:
  std::recursive_mutex m_;
};

// Starts the body on its own thread in the constructor. t_ is declared last because members are
// initialised in that order: done_ has to exist before the new thread can set it.
class JoinableThread : public platform::IThread {
 public:
  JoinableThread(platform::ThreadId id, std::function<void()> body)
      : id_(id), t_([this, b = std::move(body)] {
          b();
          // Reached only when the body returns; an exception leaving the body would end the
          // process through std::terminate.
          done_ = true;
        }) {}
  ~JoinableThread() override {
    // Destroying a std::thread that is still joinable ends the process, so the destructor waits
    // for the body unless join() already did.
    if (t_.joinable()) t_.join();
  }
  platform::ThreadId id() const override { return id_; }
  void join() override {
    if (t_.joinable()) t_.join();
  }
  bool finished() const override { return done_; }

 private:
  platform::ThreadId id_;
  std::atomic<bool> done_{false};
  std::thread t_;
};

}  // namespace

// --- files ---------------------------------------------------------------

TempFiles::TempFiles() {
  // mkdtemp overwrites the six X in place, so it needs a writable string, and tmpl then holds the
  // name of the new folder.
  std::string tmpl = (fs::temp_directory_path() / "fetchora-store-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  root_ = tmpl;
}

TempFiles::~TempFiles() {
  std::error_code ec;
  fs::remove_all(root_, ec);
}

fs::path TempFiles::local(const std::string& path) const {
  std::string rel;
  for (char c : path) {
    // Case is kept, so on a case-sensitive disk two spellings are two files. Trailing slashes are
    // cut below, so "C:\a\" and "C:\a" both give C/a.
    if (c == ':') continue;
    rel += c == '\\' ? '/' : c;
  }
  while (!rel.empty() && rel.back() == '/') rel.pop_back();
  return root_ / rel;
}

std::optional<std::uint32_t> TempFiles::attributes(const std::string& path) {
  std::error_code ec;
  auto st = fs::status(local(path), ec);
  if (ec || !fs::exists(st)) return std::nullopt;
  return fs::is_directory(st) ? platform::fattr::kDirectory : platform::fattr::kNormal;
}

bool TempFiles::createDirectory(const std::string& path) {
  std::error_code ec;
  return fs::create_directory(local(path), ec);
}

bool TempFiles::forceDirectories(const std::string& path) {
  std::error_code ec;
  // create_directories returns false for folders that already exist, so the answer comes from
  // looking at the path afterwards.
  fs::create_directories(local(path), ec);
  return fs::is_directory(local(path));
}

std::optional<std::uint64_t> TempFiles::fileSize(const std::string& path) {
  std::error_code ec;
  auto n = fs::file_size(local(path), ec);
  if (ec) return std::nullopt;
  return n;
}

std::string TempFiles::readFile(const std::string& path) {
  std::ifstream in(local(path), std::ios::binary);
  if (!in) throw platform::FileError("cannot read " + path, 2);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void TempFiles::writeFile(const std::string& path, const std::string& bytes) {
  // Opening creates or empties the file but makes no folders, so the parent has to exist already.
  std::ofstream out(local(path), std::ios::binary | std::ios::trunc);
  if (!out) throw platform::FileError("cannot write " + path, 3);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw platform::FileError("cannot write " + path, 112);
}

bool TempFiles::deleteFile(const std::string& path) {
  if (undeletable.count(lowerAscii(path))) return false;
  std::error_code ec;
  return fs::is_regular_file(local(path)) && fs::remove(local(path), ec);
}

bool TempFiles::removeDirectory(const std::string& path) {
  std::error_code ec;
  return fs::remove(local(path), ec);
}

bool TempFiles::moveFile(const std::string& from, const std::string& to, std::uint32_t flags) {
  std::error_code ec;
  if (undeletable.count(lowerAscii(from))) return false;
  // rename replaces an existing file without asking, so the refusal without kReplaceExisting has
  // to be made here.
  if (fs::exists(local(to)) && !(flags & platform::movefile::kReplaceExisting)) return false;
  fs::rename(local(from), local(to), ec);
  return !ec;
}

std::vector<platform::DirEntry> TempFiles::listDirectory(const std::string& path) {
  std::vector<platform::DirEntry> out;
  for (auto& e : fs::directory_iterator(local(path)))
    out.push_back({e.path().filename().string(), e.is_directory(), e.is_regular_file() ? e.file_size() : 0});
  return out;
}

std::string TempFiles::nativePath(const std::string& path) {
  return local(path).string();
}

// --- clock and threads ---------------------------------------------------

platform::LocalTime FakeClock::localTime() {
  // The lock gives a thread that reads the time during set() one whole value. set() leaves ticks_
  // alone, so tickCount() does not jump with it.
  std::lock_guard g(mutex_);
  return now_;
}

void FakeClock::set(int y, int mo, int d, int h, int mi, int s) {
  std::lock_guard g(mutex_);
  now_ = platform::LocalTime{y, mo, d, h, mi, s, 0, 0};
}

std::shared_ptr<platform::IThread> RealThreads::start(std::string, std::function<void()> body) {
  return std::make_shared<JoinableThread>(nextId_++, std::move(body));
}

platform::ThreadId RealThreads::currentThreadId() {
  return static_cast<platform::ThreadId>(std::hash<std::thread::id>{}(std::this_thread::get_id()));
}

std::unique_ptr<platform::IEvent> RealThreads::createEvent(bool, bool) {
  notHere();
}
std::unique_ptr<platform::ILock> RealThreads::createLock() {
  return std::make_unique<RecursiveLock>();
}
bool RealThreads::postThreadMessage(platform::ThreadId, std::uint32_t, std::uint64_t, std::int64_t) {
  notHere();
}
bool RealThreads::peekMessage(platform::Msg&, bool) {
  notHere();
}
bool RealThreads::getMessage(platform::Msg&) {
  notHere();
}
void RealThreads::dispatchMessage(const platform::Msg&) {
  notHere();
}
void RealThreads::postQuitMessage(int) {
  notHere();
}
std::uint32_t RealThreads::msgWaitForEvent(platform::IEvent*, std::uint32_t) {
  notHere();
}

// --- dialogs and system --------------------------------------------------

int ScriptedDialogs::messageBox(platform::Hwnd owner, const std::string& text, const std::string& caption,
                                std::uint32_t flags) {
  // The call is recorded first, then answered from the front of the script: with two answers
  // queued, the third box gets kIdOk.
  boxes.push_back({owner, text, caption, flags});
  if (boxAnswers.empty()) return platform::mb::kIdOk;
  int answer = boxAnswers.front();
  boxAnswers.pop_front();
  return answer;
}

std::optional<platform::SaveDialogResult> ScriptedDialogs::saveFile(
    platform::Hwnd, const std::string& title, const std::vector<platform::FileFilter>& filters,
    const std::string& defaultExt, const std::string& fileName) {
  saves.push_back({title, filters, defaultExt, fileName});
  // The answer is not used up, so later dialogs get it too until the test changes it.
  return saveAnswer;
}

std::optional<std::string> ScriptedDialogs::browseFolder(platform::Hwnd, const std::string&,
                                                         const std::string&) {
  notHere();
}
std::optional<std::string> ScriptedDialogs::inputBox(const std::string&, const std::string&,
                                                     const std::string&) {
  notHere();
}

std::string RecordingSystem::ownImagePath() {
  notHere();
}
std::optional<std::string> RecordingSystem::processImagePath(platform::ProcessId) {
  notHere();
}
std::optional<std::vector<platform::ProcessEntry>> RecordingSystem::processList() {
  notHere();
}
std::unique_ptr<platform::IModule> RecordingSystem::loadLibrary(const std::string&) {
  notHere();
}
std::unique_ptr<platform::INamedMutex> RecordingSystem::createNamedMutex(const std::string&) {
  notHere();
}
bool RecordingSystem::enablePrivilege(const std::string&) {
  notHere();
}
bool RecordingSystem::exitWindows(std::uint32_t) {
  notHere();
}
void RecordingSystem::exitProcess(int) {
  notHere();
}
std::optional<std::string> RecordingSystem::environment(const std::string&) {
  notHere();
}
std::string RecordingSystem::specialFolderPath(int) {
  notHere();
}

bool RecordingSystem::shellExecute(platform::Hwnd, const std::string& verb, const std::string& file,
                                   const std::string&, const std::string&, int show) {
  // Nothing is started, and owner, parameters and folder are not recorded, so a test cannot check
  // them.
  shells.push_back({verb, file, show});
  return true;
}

platform::IWindows& FakePlatform::windows() {
  notHere();
}
platform::IInput& FakePlatform::input() {
  notHere();
}
platform::IAccessibility& FakePlatform::accessibility() {
  notHere();
}
platform::IRegistry& FakePlatform::registry() {
  notHere();
}
platform::IHttp& FakePlatform::http() {
  notHere();
}

}  // namespace fetchora::store::testing
