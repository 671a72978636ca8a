/*
 * Parses the list of kill points and steps through it in order. next_ marks the armed point:
 * armed() and typedFar() test it, and reach() announces it and moves on. A caller then polls
 * released(), or lets holdHere() do both.
 */
#include "fakeqq/kill_points.h"

#include <stdexcept>

namespace fakeqq {

namespace {

const wchar_t* nameOf(KillPoints::Kind kind) {
  switch (kind) {
    case KillPoints::Kind::Typing:
      return L"typing";
    case KillPoints::Kind::SaveAs:
      return L"saveas";
    case KillPoints::Kind::Folder:
      return L"folder";
    case KillPoints::Kind::Transfer:
      return L"transfer";
  }
  return L"?";
}

// KIND@CHAT, or typing=TEXT@CHAT.
KillPoints::Point parsePoint(const std::wstring& entry) {
  // The last @ splits the entry, so the text may hold one: "typing=a@b@alice" gives text "a@b" and
  // chat "alice". A comma cannot be in the text, as the constructor splits there first.
  const std::size_t at = entry.rfind(L'@');
  if (at == std::wstring::npos || at + 1 == entry.size())
    throw std::invalid_argument("--kill-at wants KIND@CHAT entries");
  std::wstring kind = entry.substr(0, at);
  std::wstring beginning;
  if (const std::size_t eq = kind.find(L'='); eq != std::wstring::npos && kind.substr(0, eq) == L"typing") {
    beginning = kind.substr(eq + 1);
    kind.resize(eq);
  }
  using K = KillPoints::Kind;
  for (const auto k : {K::Typing, K::SaveAs, K::Folder, K::Transfer})
    if (kind == nameOf(k)) return {k, entry.substr(at + 1), beginning};
  throw std::invalid_argument("--kill-at: no kind of point like this (typing, saveas, folder, transfer)");
}

}  // namespace

KillPoints::KillPoints(Journal& journal, const std::wstring& list, int typingUnits)
    : journal_(journal), typingUnits_(typingUnits) {
  std::size_t from = 0;
  while (from < list.size()) {
    std::size_t comma = list.find(L',', from);
    if (comma == std::wstring::npos) comma = list.size();
    // Empty entries, as from a doubled or trailing comma, are skipped.
    if (comma > from) points_.push_back(parsePoint(list.substr(from, comma - from)));
    from = comma + 1;
  }
}

bool KillPoints::armed(Kind kind, const std::wstring& chat) const {
  return next_ < points_.size() && points_[next_].kind == kind && points_[next_].chat == chat;
}

bool KillPoints::typedFar(const std::wstring& chat, const std::wstring& box) const {
  return armed(Kind::Typing, chat) && box.size() >= static_cast<std::size_t>(typingUnits_) &&
         box.starts_with(points_[next_].beginning);
}

std::wstring KillPoints::reach() {
  // p is taken before next_ moves on, so the first point is logged as number 1 and named "kill-1".
  const Point& p = points_.at(next_);
  const std::wstring name = L"kill-" + std::to_wstring(++next_);
  journal_.event(p.chat, L"kill point " + std::to_wstring(next_) + L" " + nameOf(p.kind));
  journal_.flag(name);
  return name;
}

bool KillPoints::released(const std::wstring& name, DWORD since) const {
  return journal_.acked(name) || GetTickCount() - since >= kHoldCapMs;
}

void KillPoints::holdHere() {
  // The time is taken before reach() writes its files, so they count towards the cap.
  const DWORD since = GetTickCount();
  const std::wstring name = reach();
  while (!released(name, since)) Sleep(50);
  journal_.event(L"", L"kill point over " + name);
}

}  // namespace fakeqq
