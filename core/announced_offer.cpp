/*
 * Defines the note's text form and the moves of an offer between its stages. An entry starts as
 * typing, becomes begun when its typing has started, and carried when a recorded offer backs it;
 * from there TakeCarried returns it to begun or ChatScanned drops it. The functions work on lists
 * alone and are handed the window test, so reading and saving are left to the caller.
 */
#include "core/announced_offer.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace fetchora::core {

namespace {

using Stage = AnnouncedOffer::Stage;

// Indexed by the Stage value when writing and turned back into it by position when reading, so the
// order must be that of the enum.
constexpr std::string_view kStageNames[] = {"typing", "begun", "carried"};

template <typename Int>
std::optional<Int> ReadNumber(std::string_view text) {
  Int n = 0;
  const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  // Refuses an empty text, an overflow and anything after the digits, such as "12x".
  if (error != std::errc() || stop != text.data() + text.size()) return std::nullopt;
  return n;
}

std::optional<AnnouncedOffer> ParseLine(std::string_view line) {
  std::string_view fields[3];
  for (int i = 0; i < 2; ++i) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) return std::nullopt;
    fields[i] = line.substr(0, tab);
    line.remove_prefix(tab + 1);
  }
  // Only the first two tabs split the line, so a tab within the name stays part of it.
  fields[2] = line;
  const auto* stage = std::find(std::begin(kStageNames), std::end(kStageNames), fields[0]);
  const auto chat = ReadNumber<platform::Hwnd>(fields[1]);
  if (stage == std::end(kStageNames) || !chat || fields[2].empty()) return std::nullopt;
  return AnnouncedOffer{static_cast<Stage>(stage - std::begin(kStageNames)), *chat, std::string(fields[2])};
}

}  // namespace

std::string AnnouncedText(const std::vector<AnnouncedOffer>& offers) {
  std::string text;
  for (const AnnouncedOffer& o : offers) {
    const std::string chat = std::to_string(o.chat);
    for (const std::string_view field :
         {kStageNames[static_cast<int>(o.stage)], std::string_view(chat), std::string_view(o.name)}) {
      text.append(field);
      text.push_back('\t');
    }
    // Replaces the tab after the last field. This newline also marks the line as complete for
    // ParseAnnounced.
    text.back() = '\n';
  }
  return text;
}

std::vector<AnnouncedOffer> ParseAnnounced(const std::string& bytes) {
  std::vector<AnnouncedOffer> offers;
  std::string_view rest(bytes);
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    if (end == std::string_view::npos) break;  // a last line cut short
    // A malformed line is passed over without losing the ones after it.
    if (auto offer = ParseLine(rest.substr(0, end))) offers.push_back(std::move(*offer));
    rest.remove_prefix(end + 1);
  }
  return offers;
}

std::vector<AnnouncedOffer> AnnouncingOf(std::vector<AnnouncedOffer> note,
                                         const std::vector<AnnouncedOffer>& offers,
                                         const std::function<bool(platform::Hwnd)>& chatExists) {
  // An entry still typing here belongs to an earlier message whose end was not noted, so it is
  // dropped, as are those of closed chats. This happens even when `offers` is empty.
  std::erase_if(note,
                [&](const AnnouncedOffer& o) { return o.stage == Stage::Typing || !chatExists(o.chat); });
  for (AnnouncedOffer o : offers) {
    o.stage = Stage::Typing;
    note.push_back(std::move(o));
  }
  return note;
}

std::vector<AnnouncedOffer> TypingEnded(std::vector<AnnouncedOffer> note, bool begun) {
  if (!begun) {
    // Typing that never began has announced nothing, so its entries go; those of other stages
    // stay.
    std::erase_if(note, [](const AnnouncedOffer& o) { return o.stage == Stage::Typing; });
    return note;
  }
  for (AnnouncedOffer& o : note)
    if (o.stage == Stage::Typing) o.stage = Stage::Begun;
  return note;
}

std::vector<AnnouncedOffer> CarriedAcross(const std::vector<AnnouncedOffer>& note,
                                          const std::vector<ChatOffer>& recorded,
                                          const std::function<bool(platform::Hwnd)>& chatExists) {
  // A copy, because each recorded offer may back only one begun entry. Example: two begun entries
  // for "a.zip" in one chat and a single recorded row leave one carried.
  std::vector<ChatOffer> rows = recorded;
  std::vector<AnnouncedOffer> carried;
  for (AnnouncedOffer o : note) {
    // Entries carried before need no row and use none up; those still typing are left out.
    bool carry = o.stage == Stage::Carried;
    if (o.stage == Stage::Begun) {
      const auto row = std::find_if(rows.begin(), rows.end(),
                                    [&](const ChatOffer& r) { return r.chat == o.chat && r.name == o.name; });
      if (row != rows.end()) {
        rows.erase(row);
        carry = true;
      }
    }
    if (carry && chatExists(o.chat)) {
      o.stage = Stage::Carried;
      carried.push_back(std::move(o));
    }
  }
  return carried;
}

int TakeCarried(std::vector<AnnouncedOffer>& note, platform::Hwnd chat, const std::string& name) {
  int taken = 0;
  for (AnnouncedOffer& o : note) {
    if (o.stage != Stage::Carried || o.chat != chat || o.name != name) continue;
    // Back to begun, so it can't be taken twice, yet CarriedAcross can carry it again if a
    // recorded offer matches. All matching entries are taken, not just the first.
    o.stage = Stage::Begun;
    ++taken;
  }
  return taken;
}

std::vector<AnnouncedOffer> ChatScanned(std::vector<AnnouncedOffer> note, platform::Hwnd chat) {
  // Call it after the chat's offers have been through TakeCarried: what is still carried then was
  // not taken and is dropped.
  std::erase_if(note,
                [chat](const AnnouncedOffer& o) { return o.stage == Stage::Carried && o.chat == chat; });
  return note;
}

}  // namespace fetchora::core
