// The fake client's script: one step a line, as "key=value" fields in the
// manner of the simulated desktop's scenario steps, e.g.
//   at=0    do=qq.start   account=10001
//   at=0    do=chat.open  chat=alice account=10001 title=张三 rect=20,20,640,572
//   at=300  do=chat.offer chat=alice name=报价单.txt bytes=1200 transfer_ms=2000
// A value with blanks is written in double quotes; "#" starts a comment line.
// A step with after_closed=CHAT (and every step after it) waits until that
// chat's window is gone; one with after_ack=NAME until the test wrote
// NAME.ack into the output folder (journal.h).
#pragma once

#include <windows.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace fakeqq {

struct ScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Step {
  DWORD at = 0;  // milliseconds after the start
  std::wstring action;
  std::map<std::wstring, std::wstring> fields;
  int line = 0;

  // The field's text; throws ScriptError when it is missing and no default is given.
  std::wstring text(const std::wstring& key) const;
  std::wstring text(const std::wstring& key, const std::wstring& otherwise) const;
  long number(const std::wstring& key, long otherwise) const;
  // A number that must not be negative (a size or a duration).
  long count(const std::wstring& key, long otherwise) const;
  RECT rect(const std::wstring& key) const;
};

// Steps in the order of their times (steps of one time keep the file's order).
std::vector<Step> readScript(const std::wstring& path);

}  // namespace fakeqq
