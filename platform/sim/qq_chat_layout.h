// Where the elements of a QQ chat window sit, relative to its top-left
// corner (the window has no frame): the accessibility tree reports these
// places and posted clicks are resolved against them. Also what an offer's
// item says.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/sim/qq_offer.h"
#include "platform/types.h"

namespace fetchora::sim {

// How much wider a chat window gets when its transfer panel first opens.
constexpr std::int32_t kTransferPanelWidth = 180;

struct OfferSlot {
  int offerId = 0;
  platform::Rect item;
  platform::Rect info;
  platform::Rect action;
  std::string actionName;  // "另存为", "继续接收" or "取消"
  // The whole item lies inside the visible part of the list. Items below
  // report their places all the same (outside the list's rectangle), and
  // only what shows inside that rectangle takes a click.
  bool onScreen = true;
};

struct ChatLayout {
  platform::Rect titleBar;  // the caption strip the window draws itself, 32 high
  platform::Rect msgView, search, link, tabHistory, tabFiles, panel, list, input;
  std::vector<OfferSlot> slots;
  std::optional<platform::Rect> saveAll;  // with five or more offers waiting (to save or to resume)
};

// The save-all button is centred on (width - 140, height - 20).
ChatLayout layoutChat(std::int32_t width, std::int32_t height, const std::vector<QqOffer>& offers);

std::string actionNameOf(const QqOffer& offer);
// A waiting offer's size as its item shows it: "900B", "12KB", "3MB".
std::string sizeText(std::uint64_t bytes);

}  // namespace fetchora::sim
