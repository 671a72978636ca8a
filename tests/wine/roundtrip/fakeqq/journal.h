// What the fake client tells the test from outside, in its output folder:
//   fakeqq.log          one line per event ("1234 alice dialog 另存为 ...")
//   sent-CHAT-N.txt     the N-th message sent in a chat (UTF-8, as typed)
//   hold-NAME.flag      a dialog waits here, filled in, for a screenshot;
//                       it goes on when hold-NAME.ack appears (or after the
//                       hold time)
//   NAME.flag / NAME.ack the same for other waits (kill_points.h)
#pragma once

#include <windows.h>

#include <map>
#include <string>

namespace fakeqq {

class Journal {
 public:
  Journal(std::wstring folder, DWORD holdMs);

  void event(const std::wstring& chat, const std::wstring& what);
  void sent(const std::wstring& chat, const std::wstring& text);
  // Waits with the calling thread (its windows do not repaint meanwhile).
  void hold(const std::wstring& name);
  // NAME.flag appears; acked(NAME) once NAME.ack is there.
  void flag(const std::wstring& name);
  bool acked(const std::wstring& name) const;

 private:
  void write(const std::wstring& file, const std::string& bytes, bool append);

  std::wstring folder_;
  DWORD holdMs_;
  DWORD start_;
  std::map<std::wstring, int> sentCount_;
};

}  // namespace fakeqq
