/*
 * Writes the test's log, message files and flags into one folder, and waits there for answers.
 * Each write opens and closes its file, so an outside reader can see an event soon after it
 * happens.
 */
#include "fakeqq/journal.h"

#include <filesystem>
#include <fstream>

#include "platform/win32/utf.h"

namespace fakeqq {

using fetchora::win32::toUtf8;

Journal::Journal(std::wstring folder, DWORD holdMs)
    : folder_(std::move(folder)), holdMs_(holdMs), start_(GetTickCount()) {
  std::filesystem::create_directories(std::filesystem::path(folder_));
}

// Binary mode keeps CR and LF as they were typed.
void Journal::write(const std::wstring& file, const std::string& bytes, bool append) {
  std::ofstream out(std::filesystem::path(folder_) / file,
                    std::ios::binary | (append ? std::ios::app : std::ios::trunc));
  out << bytes;
}

void Journal::event(const std::wstring& chat, const std::wstring& what) {
  const std::string line = std::to_string(GetTickCount() - start_) + " " +
                           toUtf8(chat.empty() ? L"-" : chat) + " " + toUtf8(what) + "\n";
  write(L"fakeqq.log", line, true);
}

void Journal::sent(const std::wstring& chat, const std::wstring& text) {
  const int n = ++sentCount_[chat];
  // The file is written before its log line, so a reader who sees "sent 1" finds it there.
  write(L"sent-" + chat + L"-" + std::to_wstring(n) + L".txt", toUtf8(text), false);
  event(chat, L"sent " + std::to_wstring(n));
}

void Journal::hold(const std::wstring& name) {
  if (holdMs_ == 0) return;
  flag(L"hold-" + name);
  event(L"", L"hold " + name);
  // The unsigned difference stays right when the tick count wraps to zero.
  const DWORD begin = GetTickCount();
  while (!acked(L"hold-" + name) && GetTickCount() - begin < holdMs_) Sleep(50);
  event(L"", L"hold over " + name);
}

void Journal::flag(const std::wstring& name) {
  write(name + L".flag", "", false);
}

bool Journal::acked(const std::wstring& name) const {
  // With an error code a failed lookup counts as not acknowledged and does not throw.
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::path(folder_) / (name + L".ack"), ec);
}

}  // namespace fakeqq
