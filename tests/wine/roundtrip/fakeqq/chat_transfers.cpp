// What happens after a click on an offer's action: the dialog QQ opens and
// the transfer that writes the file at the chosen path after a delay.
#include <shlobj.h>

#include <filesystem>
#include <fstream>

#include "fakeqq/chat_window.h"
#include "fakeqq/dialogs.h"
#include "platform/win32/utf.h"

namespace fakeqq {

namespace {

using fetchora::sim::OfferSpec;
using fetchora::win32::toUtf8;
using fetchora::win32::toWide;

// Keeps at least three characters so that a drive root such as "C:\" stays whole, while "D:\in\"
// becomes "D:\in".
std::wstring withoutTrailingSlash(std::wstring p) {
  while (p.size() > 3 && (p.back() == L'\\' || p.back() == L'/')) p.pop_back();
  return p;
}

}  // namespace

// Asks where one pending offer should go and starts its transfer. Each way out calls dialogEnded,
// also when no dialog was opened.
void ChatWindow::runOfferDialog(int offerId) {
  const QqOffer* o = find(offerId);
  if (!o || o->state != QqOffer::State::Pending) {
    dialogEnded();
    return;
  }
  const bool folder = o->setup.kind == OfferSpec::Kind::Folder;
  // Name and kind are copied out before the dialog; afterwards only the id is used, and
  // startTransfer looks the offer up afresh.
  const std::wstring name = toWide(o->setup.name);
  DialogRequest request{hwnd_,     name,   setup_.receiveFolder, setup_.id + L"-" + std::to_wstring(offerId),
                        setup_.id, &kills_};
  journal_.event(setup_.id, std::wstring(L"dialog ") + (folder ? L"浏览文件夹 " : L"另存为 ") + name);
  const auto path = folder ? askFolder(journal_, request) : askSaveAs(journal_, request);
  if (!path) {
    journal_.event(setup_.id, L"dialog cancelled " + name);
  } else {
    journal_.event(setup_.id, L"dialog path " + *path);
    // A folder dialog gives the parent, so the offer's name is added; a save dialog gives the full
    // path, whose folder is not created here.
    startTransfer(offerId, folder ? withoutTrailingSlash(*path) + L"\\" + name : *path, folder);
  }
  dialogEnded();
}

void ChatWindow::runSaveAllDialog() {
  // The counter gives each save-all dialog of this window its own hold name, ending in "-all1",
  // "-all2" and so on.
  const std::wstring hold = setup_.id + L"-all" + std::to_wstring(++saveAllCount_);
  DialogRequest request{hwnd_, {}, setup_.receiveFolder, hold, setup_.id, &kills_};
  journal_.event(setup_.id, L"dialog 浏览文件夹 (all)");
  const auto path = askFolder(journal_, request);
  if (!path) {
    journal_.event(setup_.id, L"dialog cancelled (all)");
    dialogEnded();
    return;
  }
  journal_.event(setup_.id, L"dialog path " + *path);
  // Collected after the dialog, so the list reflects the offers as they stand once a path is
  // chosen. Those already transferring keep their own target.
  std::vector<int> waiting;
  for (const QqOffer& o : offers_)
    if (o.state != QqOffer::State::Transferring) waiting.push_back(o.id);
  for (int id : waiting) {
    QqOffer* o = find(id);
    if (o->state == QqOffer::State::Resume)
      resumeTransfer(*o);  // goes on where it was going
    else
      startTransfer(id, withoutTrailingSlash(*path) + L"\\" + toWide(o->setup.name), true);
  }
  dialogEnded();
}

void ChatWindow::resumeTransfer(QqOffer& o) {
  // Never given a path: QQ goes on in its own receive folder.
  const std::wstring target =
      o.target.empty() ? setup_.receiveFolder + L"\\" + toWide(o.setup.name) : toWide(o.target);
  // A resumed transfer succeeds, even when the offer was set up to fail.
  o.setup.result = OfferSpec::Result::Ok;
  journal_.event(setup_.id, L"resume " + target);
  startTransfer(o.id, target, true);
}

void ChatWindow::startTransfer(int offerId, const std::wstring& target, bool makeFolders) {
  QqOffer* o = find(offerId);
  if (!o || !hwnd_) return;
  o->state = QqOffer::State::Transferring;
  o->target = toUtf8(target);
  // Creates only the folders above the target; the target itself appears when the transfer
  // finishes.
  if (makeFolders)
    SHCreateDirectoryExW(nullptr, std::filesystem::path(target).parent_path().c_str(), nullptr);
  // The offer id is part of the timer id, so several transfers can run side by side, each with its
  // own delay.
  SetTimer(hwnd_, kTransferTimer + static_cast<UINT_PTR>(offerId), o->setup.transferMs, nullptr);
  // killedTransfer_ is 0 until a transfer meets an armed kill point, then that offer's id, and -1
  // once the point is over. So one transfer at most is held in each window.
  if (killedTransfer_ == 0 && kills_.armed(KillPoints::Kind::Transfer, setup_.id)) {
    killedTransfer_ = offerId;
    killedTransferSince_ = GetTickCount();
    killedTransferPoint_ = kills_.reach();
  }
  refresh();
}

void ChatWindow::finishTransfer(int offerId) {
  QqOffer* o = find(offerId);
  // A call for an offer that is gone or not transferring changes nothing.
  if (!o || o->state != QqOffer::State::Transferring) return;
  if (offerId == killedTransfer_) {
    // A transfer at a kill point goes on until the point is over.
    if (!kills_.released(killedTransferPoint_, killedTransferSince_)) {
      // The same timer id replaces the running timer, so the kill point is checked again every 100
      // ms.
      SetTimer(hwnd_, kTransferTimer + static_cast<UINT_PTR>(offerId), 100, nullptr);
      return;
    }
    journal_.event(L"", L"kill point over " + killedTransferPoint_);
    killedTransfer_ = -1;  // once
  }
  const std::wstring where = toWide(o->target);
  if (o->setup.result == OfferSpec::Result::Fail) {
    journal_.event(setup_.id, L"failed " + where);
    // Remembers the path by account and offer name, since the offer itself is removed below even
    // after a failure.
    unfinished_[setup_.account + L"|" + toWide(o->setup.name)] = o->target;
  } else {
    std::filesystem::path target(where);
    std::error_code ec;
    // A folder offer becomes a real directory with one file in it that carries all the bytes; the
    // journal still names the directory.
    if (o->setup.kind == OfferSpec::Kind::Folder) {
      std::filesystem::create_directories(target, ec);
      target /= L"content.bin";
    }
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out << std::string(static_cast<std::size_t>(o->setup.bytes), 'q');
    out.close();
    // Tested after close, so a failed open, write or final flush is journalled as not written.
    journal_.event(setup_.id, (out ? L"received " : L"could not write ") + where);
  }
  // The pointer is turned into an index for erase; o must not be used after this.
  offers_.erase(offers_.begin() + (o - offers_.data()));
  refresh();
}

}  // namespace fakeqq
