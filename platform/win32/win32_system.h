// Processes, libraries, privileges, the environment, the shell and the ANSI
// code page through kernel32, advapi32, psapi and shell32.
#pragma once

#include "platform/system.h"

namespace fetchora::win32 {

// Has no data members, so no call depends on an earlier one through this object.
class Win32System : public platform::ISystem {
 public:
  platform::ProcessId currentProcessId() override;
  std::string ownImagePath() override;
  std::optional<std::string> processImagePath(platform::ProcessId pid) override;
  std::optional<std::vector<platform::ProcessEntry>> processList() override;
  // Null when the library cannot be loaded. The returned module owns the library, so its entries
  // can be called only while the module lives.
  std::unique_ptr<platform::IModule> loadLibrary(const std::string& path) override;
  std::unique_ptr<platform::INamedMutex> createNamedMutex(const std::string& name) override;
  bool enablePrivilege(const std::string& name) override;
  bool exitWindows(std::uint32_t flags) override;
  // Ends the process at once: the destructors of objects on the callers' stacks do not run.
  [[noreturn]] void exitProcess(int code) override;

  // A variable that is set but empty gives an empty string, and one that is not set gives nullopt.
  std::optional<std::string> environment(const std::string& name) override;
  bool shellExecute(platform::Hwnd owner, const std::string& verb, const std::string& file,
                    const std::string& params, const std::string& dir, int show) override;
  std::string specialFolderPath(int csidl) override;

  std::string utf8ToAnsi(const std::string& utf8) override;
  std::string ansiToUtf8(const std::string& ansi) override;
  std::string codePageToUtf8(unsigned codePage, const std::string& bytes) override;
  std::string longTimeFormat() override;
};

}  // namespace fetchora::win32
