// The companion library "daZurazo.dll": while started it reports QQ windows
// to the main window with WM_APPMSG / AM_CHECKFILE. The program works
// without it; a missing file is ignored.
#pragma once

#include <memory>
#include <string>

#include "core/program_files.h"
#include "core/program_files.h"
#include "core/runtime.h"

namespace fetchora::intake {

inline constexpr const char* kHookLibraryName = core::kHookLibraryName;

class HookLibrary {
 public:
  explicit HookLibrary(core::Runtime& rt) : rt_(rt) {}
  // Loads the library from the program's folder (once; later calls keep it).
  void LoadDll();
  void StartHook(platform::ProcessId ownProcess);
  void EndHook();
  bool loaded() const { return module_ != nullptr; }

 private:
  core::Runtime& rt_;
  std::unique_ptr<platform::IModule> module_;
};

}  // namespace fetchora::intake
