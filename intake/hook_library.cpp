/*
 * Wraps an optional hook module: LoadDll keeps at most one instance, a failed load leaves it
 * empty, and StartHook and EndHook then do nothing.
 */
#include "intake/hook_library.h"

namespace fetchora::intake {

void HookLibrary::LoadDll() {
  if (module_) return;
  try {
    module_ = rt_.os.system().loadLibrary(rt_.GCF.AppPath + kHookLibraryName);
  } catch (const std::exception&) {
    module_.reset();
  }
}

void HookLibrary::StartHook(platform::ProcessId ownProcess) {
  if (module_) module_->callWithU32("StartHook", ownProcess);
}

void HookLibrary::EndHook() {
  if (module_) module_->call("EndHook");
}

}  // namespace fetchora::intake
