// Offers whose start message went out, noted in the data folder. A copy of
// the program that is ended by force leaves rows that never got a target;
// the next task start removes them, and the next copy registers their
// offers anew. Without this note it would announce them a second time. The
// note says, per offer (its chat and name), how far its announcement came:
//   Typing   the start message is about to be typed (nothing typed yet);
//   Begun    its first keys went: it goes out whole, by this copy or by the
//            next one that finishes what it left half-typed;
//   Carried  a task start removed its row: the chat's first scan after that
//            start takes an offer of this name as announced, and the line
//            is Begun again.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/types.h"

namespace fetchora::core {

struct AnnouncedOffer {
  enum class Stage { Typing, Begun, Carried };
  Stage stage = Stage::Typing;
  platform::Hwnd chat = 0;
  std::string name;
  bool operator==(const AnnouncedOffer&) const = default;
};

// One line per offer: "STAGE\tCHAT\tNAME" (a file name holds neither a
// tab nor a line break). Lines that do not read are skipped: a note cut by
// a crash loses only its broken line.
std::string AnnouncedText(const std::vector<AnnouncedOffer>& offers);
std::vector<AnnouncedOffer> ParseAnnounced(const std::string& bytes);

// The moves of the note, as pure functions of its lines.
// The start message for `offers` is about to be typed: they replace any
// earlier Typing lines (that message was never begun), and lines of chats
// that are gone are dropped.
std::vector<AnnouncedOffer> AnnouncingOf(std::vector<AnnouncedOffer> note,
                                         const std::vector<AnnouncedOffer>& offers,
                                         const std::function<bool(platform::Hwnd)>& chatExists);
// Its first keys went: Typing becomes Begun. With `begun` false the message
// was never typed (the copy that noted it ended before its first key): the
// Typing lines go.
std::vector<AnnouncedOffer> TypingEnded(std::vector<AnnouncedOffer> note, bool begun);
// An offer by its chat and name, as its row names it.
struct ChatOffer {
  platform::Hwnd chat = 0;
  std::string name;
};
// A task start is about to remove the rows of `recorded` (each row once;
// the rows of an offer are replaced at every scan, so a row is matched by
// its chat and name): the offers of as many Begun lines are Carried;
// Carried lines of chats still there stay; every other line goes.
std::vector<AnnouncedOffer> CarriedAcross(const std::vector<AnnouncedOffer>& note,
                                          const std::vector<ChatOffer>& recorded,
                                          const std::function<bool(platform::Hwnd)>& chatExists);
// How many Carried lines of (chat, name) there were; they are Begun again
// (the offer stays announced should this copy or task end too).
int TakeCarried(std::vector<AnnouncedOffer>& note, platform::Hwnd chat, const std::string& name);
// The chat's first scan ended: its Carried lines go, taken or not.
std::vector<AnnouncedOffer> ChatScanned(std::vector<AnnouncedOffer> note, platform::Hwnd chat);

}  // namespace fetchora::core
