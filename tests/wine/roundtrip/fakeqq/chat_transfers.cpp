// What happens after a click on an offer's action: the dialog QQ opens and
// the transfer that writes the file at the chosen path after a delay.
#include <shlobj.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "fakeqq/chat_window.h"
#include "fakeqq/dialogs.h"

namespace fakeqq {

namespace {

std::wstring withoutTrailingSlash(std::wstring p) {
  while (p.size() > 3 && (p.back() == L'\\' || p.back() == L'/')) p.pop_back();
  return p;
}

}  // namespace

void ChatWindow::runOfferDialog(int offerId) {
  const Offer* o = find(offerId);
  if (!o || o->state != Offer::State::Pending) {
    dialogEnded();
    return;
  }
  const bool folder = o->folder;
  const std::wstring name = o->name;
  DialogRequest request{hwnd_, name, setup_.receiveFolder, setup_.id + L"-" + std::to_wstring(offerId)};
  journal_.event(setup_.id, std::wstring(L"dialog ") + (folder ? L"浏览文件夹 " : L"另存为 ") + name);
  const auto path = folder ? askFolder(journal_, request) : askSaveAs(journal_, request);
  if (!path) {
    journal_.event(setup_.id, L"dialog cancelled " + name);
  } else {
    journal_.event(setup_.id, L"dialog path " + *path);
    startTransfer(offerId, folder ? withoutTrailingSlash(*path) + L"\\" + name : *path, folder);
  }
  dialogEnded();
}

void ChatWindow::runSaveAllDialog() {
  const std::wstring hold = setup_.id + L"-all" + std::to_wstring(++saveAllCount_);
  DialogRequest request{hwnd_, {}, setup_.receiveFolder, hold};
  journal_.event(setup_.id, L"dialog 浏览文件夹 (all)");
  const auto path = askFolder(journal_, request);
  if (!path) {
    journal_.event(setup_.id, L"dialog cancelled (all)");
    dialogEnded();
    return;
  }
  journal_.event(setup_.id, L"dialog path " + *path);
  std::vector<int> waiting;
  for (const Offer& o : offers_)
    if (o.state != Offer::State::Transferring) waiting.push_back(o.id);
  for (int id : waiting) {
    Offer* o = find(id);
    if (o->state == Offer::State::Resume)
      resumeTransfer(*o);  // goes on where it was going
    else
      startTransfer(id, withoutTrailingSlash(*path) + L"\\" + o->name, true);
  }
  dialogEnded();
}

void ChatWindow::resumeTransfer(Offer& o) {
  // Never given a path: QQ goes on in its own receive folder.
  const std::wstring target = o.target.empty() ? setup_.receiveFolder + L"\\" + o.name : o.target;
  o.fails = false;
  journal_.event(setup_.id, L"resume " + target);
  startTransfer(o.id, target, true);
}

void ChatWindow::startTransfer(int offerId, const std::wstring& target, bool makeFolders) {
  Offer* o = find(offerId);
  if (!o || !hwnd_) return;
  o->state = Offer::State::Transferring;
  o->target = target;
  if (makeFolders)
    SHCreateDirectoryExW(nullptr, std::filesystem::path(target).parent_path().c_str(), nullptr);
  SetTimer(hwnd_, kTransferTimer + static_cast<UINT_PTR>(offerId), o->transferMs, nullptr);
  refresh();
}

void ChatWindow::finishTransfer(int offerId) {
  Offer* o = find(offerId);
  if (!o || o->state != Offer::State::Transferring) return;
  if (o->fails) {
    journal_.event(setup_.id, L"failed " + o->target);
    unfinished_[setup_.account + L"|" + o->name] = o->target;
  } else {
    std::filesystem::path target(o->target);
    std::error_code ec;
    if (o->folder) {
      std::filesystem::create_directories(target, ec);
      target /= L"content.bin";
    }
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out << std::string(static_cast<std::size_t>(std::max(0L, o->bytes)), 'q');
    out.close();
    journal_.event(setup_.id, (out ? L"received " : L"could not write ") + o->target);
  }
  offers_.erase(offers_.begin() + (o - offers_.data()));
  refresh();
}

}  // namespace fakeqq
