#include "unattended/auto_run.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "platform/codes.h"
#include "shell/main_window.h"

namespace fetchora::unattended {

using namespace platform;

namespace {

void Tell(IUserDialogs& dialogs, Hwnd owner, const char* text) {
  dialogs.messageBox(owner, text, shell::kAppTitle, mb::kIconWarning);
}

bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

void WriteRunValue(IRegistry& registry, const AutoRunRequest& request) {
  if (request.ticked) {
    const std::string command = RunCommand(request.programPath);
    if (registry.readString(Hive::LocalMachine, kRunKey, kRunValueName) == command) return;
    if (!registry.writeString(Hive::LocalMachine, kRunKey, kRunValueName, command))
      throw std::runtime_error("the Run value could not be written");
  } else if (registry.valueExists(Hive::LocalMachine, kRunKey, kRunValueName)) {
    if (!registry.deleteValue(Hive::LocalMachine, kRunKey, kRunValueName))
      throw std::runtime_error("the Run value could not be deleted");
  }
}

}  // namespace

std::string RunCommand(const std::string& programPath) {
  return "\"" + programPath + "\"";
}

bool RunsProgram(const std::string& runData, const std::string& programPath) {
  std::string data = runData;
  while (!data.empty() && data.back() == ' ') data.pop_back();
  if (data.size() >= 2 && data.front() == '"' && data.back() == '"') data = data.substr(1, data.size() - 2);
  return !programPath.empty() && EqualsIgnoringCase(data, programPath);
}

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
