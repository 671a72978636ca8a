#include "unattended/auto_run.h"

#include <stdexcept>

#include "platform/codes.h"
#include "shell/main_window.h"

namespace fetchora::unattended {

using namespace platform;

namespace {

void Tell(IUserDialogs& dialogs, Hwnd owner, const char* text) {
  dialogs.messageBox(owner, text, shell::kAppTitle, mb::kIconWarning);
}

void WriteRunValue(IRegistry& registry, const AutoRunRequest& request) {
  if (request.ticked) {
    if (!registry.writeString(Hive::LocalMachine, kRunKey, kRunValueName, request.programPath))
      throw std::runtime_error("the Run value could not be written");
  } else if (registry.valueExists(Hive::LocalMachine, kRunKey, kRunValueName)) {
    if (!registry.deleteValue(Hive::LocalMachine, kRunKey, kRunValueName))
      throw std::runtime_error("the Run value could not be deleted");
  }
}

}  // namespace

void ApplyAutoRun(IRegistry& registry, IUserDialogs& dialogs, const AutoRunRequest& request) {
  Tell(dialogs, request.owner, kAutoRunNotice);
  try {
    if (!registry.keyExists(Hive::LocalMachine, kRunKey)) {
      Tell(dialogs, request.owner, kAutoRunFailed);
      return;
    }
    WriteRunValue(registry, request);
  } catch (const std::exception&) {
    Tell(dialogs, request.owner, kAutoRunFailed);
    return;
  }
  Tell(dialogs, request.owner, kAutoRunDone);
}

}  // namespace fetchora::unattended
