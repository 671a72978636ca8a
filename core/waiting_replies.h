// Chat messages the program means to send but cannot type yet: the keyboard
// does not reach the user's desktop (a locked workstation, a modifier that
// does not show in the key state). They wait in the order they were handed
// over; replies/ types them once keys work again. Only a thread that holds
// the work lock reads or changes them.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "core/announced_offer.h"
#include "platform/types.h"

namespace fetchora::core {

struct WaitingReply {
  // The message's number in the diagnostics log.
  std::uint64_t number = 0;
  platform::Hwnd chat = 0;
  // What is still to be typed: the whole message with its signature line,
  // or the lines after the line break where the keys stopped working.
  std::string text;
  // Tick count when the message was handed over.
  std::uint32_t since = 0;
  // The lines typed before the keys stopped working stand in the chat's
  // input box, not sent yet.
  bool inBox = false;
  // Part of the message was typed: it is finished, however long that takes,
  // never dropped.
  bool begun = false;
  // The diagnostics log was told that it waits.
  bool toldWaiting = false;
  // The offers a start message announces (noted once its first keys go:
  // core/announced_note.h).
  std::vector<AnnouncedOffer> announces;
};

struct WaitingReplies {
  std::deque<WaitingReply> messages;
  // After a probe found the keyboard dead, the tick count before which it
  // is not tried again.
  std::optional<std::uint32_t> probeAgainAt;
  // The number of the next message handed over.
  std::uint64_t nextNumber = 1;
  // Where the message being typed is noted (replies/typing_note.h); empty:
  // nowhere.
  std::string notePath;
  // Where the offers whose start message went are noted
  // (core/announced_note.h); empty: nowhere.
  std::string announcedPath;

  // How many offers of `name` in `chat` the messages not begun yet
  // announce: they go out once keys work, whatever task is running then.
  int announcing(platform::Hwnd chat, const std::string& name) const {
    int count = 0;
    for (const WaitingReply& m : messages)
      if (!m.begun)
        for (const AnnouncedOffer& offer : m.announces)
          if (offer.chat == chat && offer.name == name) ++count;
    return count;
  }

  bool waitFor(platform::Hwnd chat) const {
    for (const WaitingReply& m : messages)
      if (m.chat == chat) return true;
    return false;
  }
};

}  // namespace fetchora::core
