/*
 * Answers the program's system calls from tables in memory: processes, modules, mutexes,
 * environment and recorded calls. Who is calling is taken from the kernel's current thread, so
 * ownImagePath and exitProcess act on that thread's process. Failing lookups set the kernel's last
 * error where the program may ask for the reason. Both exitProcess and the world's side end a
 * process through endProcess.
 */
#include "platform/sim/sim_system.h"

#include "platform/sim/ansi_codec.h"
#include "platform/sim/text_units.h"

namespace fetchora::sim {

namespace {
constexpr std::size_t kModuleNameUnits = 260;  // GetModuleFileNameExW with 261 units
}

SimSystem::SimSystem(Kernel& kernel, SimFileSystem& files, SystemOptions options)
    : kernel_(kernel), files_(files), options_(std::move(options)), mutexes_(kernel) {
  // oleacc.dll is always there and registers itself.
  modules_.add("oleacc.dll", [] {
    return std::make_unique<SimModule>(
        std::map<std::string, SimModule::Entry>{{"DllRegisterServer", [](auto) {}}});
  });
}

platform::ProcessId SimSystem::currentProcessId() {
  SimThread* self = kernel_.current();
  // Outside a simulated thread there is no process, and 0 stands for that.
  return self ? self->process : 0;
}

std::string SimSystem::ownImagePath() {
  SimProcess* p = processes_.find(currentProcessId());
  return p ? p->exePath : std::string();
}

std::optional<std::string> SimSystem::processImagePath(platform::ProcessId pid) {
  SimProcess* p = processes_.find(pid);
  if (!p || !p->running || p->imagePathRefused) {
    // A known process that has ended or is set to refuse gives access denied; an unknown id gives
    // 87.
    kernel_.setLastError(p ? winerr::kAccessDenied : 87);  // ERROR_INVALID_PARAMETER
    return std::nullopt;
  }
  return cutToUnits(p->exePath, kModuleNameUnits);
}

std::optional<std::vector<platform::ProcessEntry>> SimSystem::processList() {
  if (failProcessList_) return std::nullopt;
  std::vector<platform::ProcessEntry> out;
  for (const SimProcess& p : processes_.running())
    out.push_back({p.pid, cutToUnits(fileNameOf(p.exePath), 259)});
  return out;
}

std::unique_ptr<platform::IModule> SimSystem::loadLibrary(const std::string& path) {
  const bool bareName = path.find_first_of("\\/") == std::string::npos;
  // Only a path with a slash or backslash must exist as a file; a bare name goes straight to the
  // registry of modules.
  if (!bareName && !files_.fileExists(path)) {
    kernel_.setLastError(winerr::kFileNotFound);
    return nullptr;
  }
  const ModuleFactory* factory = modules_.find(path);
  // A module registered as "oleacc.dll" also serves an existing "C:\App\oleacc.dll"; an entry for
  // the full path goes first.
  if (!factory && !bareName) factory = modules_.find(fileNameOf(path));
  if (!factory) {
    // 126 means the bare name is unknown; 193 means the file exists but no module is registered
    // for it.
    kernel_.setLastError(bareName ? 126u : 193u);  // ERROR_MOD_NOT_FOUND / ERROR_BAD_EXE_FORMAT
    return nullptr;
  }
  return (*factory)();
}

std::unique_ptr<platform::INamedMutex> SimSystem::createNamedMutex(const std::string& name) {
  // Must be asked before open, which would make the name exist in either case.
  if (mutexes_.exists(name)) kernel_.setLastError(winerr::kAlreadyExists);
  return mutexes_.open(name);
}

bool SimSystem::enablePrivilege(const std::string& name) {
  privileges_.insert(name);
  return true;
}

bool SimSystem::exitWindows(std::uint32_t flags) {
  shutdowns_.push_back({kernel_.now(), flags});
  return true;
}

void SimSystem::endProcess(platform::ProcessId pid, int code) {
  SimProcess* p = processes_.find(pid);
  if (!p || !p->running) return;
  // Cleared before the hook runs, so a second end of the same process, even from inside the hook,
  // returns above and the first exit code stays.
  p->running = false;
  p->exitCode = code;
  if (onProcessEnd_) onProcessEnd_(pid);
}

void SimSystem::exitProcess(int code) {
  // The process is marked ended and the hook has run before the throw starts to unwind the caller.
  endProcess(currentProcessId(), code);
  throw ProcessExit{code};
}

std::optional<std::string> SimSystem::environment(const std::string& name) {
  // The map's own lookup is case-sensitive, so the names are compared one by one.
  for (const auto& [k, v] : options_.environment)
    if (iequals(k, name)) return v;
  return std::nullopt;
}

bool SimSystem::shellExecute(platform::Hwnd owner, const std::string& verb, const std::string& file,
                             const std::string& params, const std::string& dir, int show) {
  shellCalls_.push_back({kernel_.now(), owner, verb, file, params, dir, show});
  return true;
}

std::string SimSystem::specialFolderPath(int csidl) {
  switch (csidl) {
    case 0x00:  // CSIDL_DESKTOP
    case 0x10:  // CSIDL_DESKTOPDIRECTORY
      return options_.desktopFolder;
    case 0x1A:  // CSIDL_APPDATA
      return environment("APPDATA").value_or("");
    case 0x1C:  // CSIDL_LOCAL_APPDATA
      return environment("LOCALAPPDATA").value_or("");
    case 0x05:  // CSIDL_PERSONAL
      if (auto profile = environment("USERPROFILE")) return *profile + "\\Documents";
      return {};
    default:
      return {};
  }
}

std::string SimSystem::utf8ToAnsi(const std::string& utf8) {
  return utf8ToGbk(utf8);
}

std::string SimSystem::ansiToUtf8(const std::string& ansi) {
  return gbkToUtf8(ansi);
}

std::string SimSystem::codePageToUtf8(unsigned codePage, const std::string& bytes) {
  // Without the qualifier the call would find this member and recurse without end.
  return sim::codePageToUtf8(codePage, bytes);
}

}  // namespace fetchora::sim
