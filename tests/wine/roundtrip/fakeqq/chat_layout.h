// A chat window's state and where its parts sit, relative to the window's
// top-left corner (the window has no frame, so these are also the client
// coordinates that clicks arrive in).
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace fakeqq {

struct Offer {
  // Pending shows "另存为", Resume "继续接收" (a transfer to go on), Transferring "取消".
  enum class State { Pending, Resume, Transferring };
  int id = 0;
  std::wstring name;
  bool folder = false;
  long bytes = 0;
  DWORD transferMs = 1000;
  bool fails = false;  // the transfer ends without the file (and can be resumed later)
  State state = State::Pending;
  std::wstring target;
};

struct OfferSlot {
  int offerId = 0;
  RECT item{}, info{}, action{};
  std::wstring actionName;  // "另存为", "继续接收" or "取消"
};

struct ChatLayout {
  RECT titleBar{}, msgView{}, search{}, link{}, input{}, tabHistory{}, tabFiles{}, panel{}, list{};
  std::vector<OfferSlot> slots;
  std::optional<RECT> saveAll;  // with five or more offers waiting; centred on (width - 140, height - 20)
};

ChatLayout layoutChat(int width, int height, const std::vector<Offer>& offers);
std::wstring actionNameOf(const Offer& offer);
std::wstring sizeText(long bytes);
bool contains(const RECT& r, POINT p);

}  // namespace fakeqq
