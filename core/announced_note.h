// The note of announced offers (core/announced_offer.h) kept in a file of
// the data folder, for the copy of the program that comes after this one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/announced_offer.h"
#include "core/runtime.h"
#include "platform/types.h"

namespace fetchora::core {

// The note's file in the data folder.
constexpr const char* kAnnouncedNoteName = "Announced.dat";

// The moves of core/announced_offer.h (WaitingReplies::announcedPath; empty:
// no note is kept). A note that cannot be read or written is done without:
// at worst an offer is announced twice.
// Before the first key of every message (`offers` empty for one that
// announces nothing, or was begun before).
void NoteAnnouncing(Runtime& rt, const std::vector<AnnouncedOffer>& offers);
void AnnouncementTyped(Runtime& rt, bool begun);
void CarryAnnounced(Runtime& rt, const std::vector<ChatOffer>& recorded);
int TakeCarriedAnnounced(Runtime& rt, platform::Hwnd chat, const std::string& name);
void ChatScannedAfterStart(Runtime& rt, platform::Hwnd chat);

}  // namespace fetchora::core
