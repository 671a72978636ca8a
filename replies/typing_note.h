// The message being typed, noted in the data folder before its first key
// goes. A copy of the program that is ended by force while it types leaves
// part of the message in the chat's input box; the next copy, at its
// start, finds that part there and finishes the message, so that it goes
// out whole and alone rather than in front of the next message typed into
// that box. Only a box that holds exactly what stood there before plus a
// beginning of the noted message is taken over: text a person typed is
// never touched. A box that cannot be read from outside (as QQ draws its
// own) tells nothing of how far the message came: the next copy sends it
// as it stands, so that what was typed goes out alone.
#pragma once

#include <optional>
#include <string>

#include "core/runtime.h"
#include "platform/types.h"

namespace fetchora::replies {

// The note's file in the data folder.
constexpr const char* kTypingNoteName = "Typing.dat";

struct TypingNote {
  platform::Hwnd chat = 0;
  // What the input box held before the first key (a person's text, as a
  // rule nothing); nothing when the box could not be read.
  std::optional<std::string> before;
  // What is typed after it.
  std::string text;
};

std::string NoteText(const TypingNote& note);
// Nothing for a text that is not a note.
std::optional<TypingNote> ParseNote(const std::string& bytes);

// Where the box is read: `before` plus a non-empty beginning of `text`, or
// all of it. What is still to be typed, or nothing when the box is not the
// note's (or the note's box could not be read).
std::optional<std::string> RestOfNote(const TypingNote& note, const std::string& box);

// Notes the message about to be typed (where notes are kept:
// WaitingReplies::notePath); a note that cannot be written is done without.
void NoteTyping(core::Runtime& rt, const TypingNote& note);
// The noted message went, or the box is no longer the program's.
void ForgetTyping(core::Runtime& rt);

// At the program's start, before any task: notes are kept from now on in
// the data folder (GCF.AppData); a message that an earlier copy left
// half-typed goes first into its chat's queue, with what is still to be
// typed, never dropped; one left in a box that cannot be read is sent as it
// stands. Any other note is forgotten. The offers a start
// message announces are noted from here on too (core/announced_note.h);
// those of a start message left half-typed count as announced.
void TakeOverLeftTyping(core::Runtime& rt);

}  // namespace fetchora::replies
