/*
 * Brings the Run values in line with the request and reports the outcome in message boxes.
 * ApplyAutoRun shows a notice, handles the user's own value, then tries to remove the machine-wide
 * one. A failure on the user's own value travels as an exception and skips the second step, while
 * a failure on the old one comes back as false.
 */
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
           // tolower is undefined for negative values other than EOF, so path bytes above 127 are
           // cast first.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

void WriteRunValue(IRegistry& registry, const AutoRunRequest& request) {
  if (request.ticked) {
    const std::string command = RunCommand(request.programPath);
    // The comparison is exact, so a bare path or one in other letter case is still rewritten in
    // the quoted form.
    if (registry.readString(kRunHive, kRunKey, kRunValueName) == command) return;
    if (!registry.writeString(kRunHive, kRunKey, kRunValueName, command, true))
      throw std::runtime_error("the Run value could not be written");
  } else if (registry.valueExists(kRunHive, kRunKey, kRunValueName)) {
    if (!registry.deleteValue(kRunHive, kRunKey, kRunValueName))
      throw std::runtime_error("the Run value could not be deleted");
  }
}

// False when an older copy's value is still there afterwards.
bool RemoveOldRunValue(IRegistry& registry) {
  if (!registry.valueExists(kOldRunHive, kRunKey, kRunValueName)) return true;
  return registry.deleteValue(kOldRunHive, kRunKey, kRunValueName);
}

}  // namespace

std::string RunCommand(const std::string& programPath) {
  return "\"" + programPath + "\"";
}

bool RunsProgram(const std::string& runData, const std::string& programPath) {
  std::string data = runData;
  while (!data.empty() && data.back() == ' ') data.pop_back();
  // The size test keeps a lone quote, which is front and back at once, from counting as a pair.
  if (data.size() >= 2 && data.front() == '"' && data.back() == '"') data = data.substr(1, data.size() - 2);
  // Without the empty test, empty data would match an empty program path.
  return !programPath.empty() && EqualsIgnoringCase(data, programPath);
}

void ApplyAutoRun(IRegistry& registry, IUserDialogs& dialogs, const AutoRunRequest& request) {
  Tell(dialogs, request.owner, kAutoRunNotice);
  bool oldValueGone = true;
  try {
    WriteRunValue(registry, request);
    oldValueGone = RemoveOldRunValue(registry);
  } catch (const std::exception&) {
    Tell(dialogs, request.owner, kAutoRunFailed);
    return;
  }
  // Ticked, the user's own value starts the program: an older one left
  // beside it only brings a second start that ends at once.
  if (!oldValueGone && !request.ticked) {
    Tell(dialogs, request.owner, kAutoRunOldValueLeft);
    return;
  }
  Tell(dialogs, request.owner, kAutoRunDone);
}

}  // namespace fetchora::unattended
