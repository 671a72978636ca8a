/*
 * Keeps the note of announced offers in step with its file. Each public function reads the whole
 * file, lets a function of announced_offer work out the new list, and writes it back when needed.
 * No copy stays in memory, so the file is the only state between calls.
 */
#include "core/announced_note.h"

#include "platform/file_system.h"

namespace fetchora::core {

namespace {

std::vector<AnnouncedOffer> ReadNote(Runtime& rt) {
  const std::string& path = rt.waitingReplies.announcedPath;
  platform::IFileSystem& files = rt.os.files();
  // No path or no file is the normal empty note and isn't logged.
  if (path.empty() || !files.fileExists(path)) return {};
  try {
    return ParseAnnounced(files.readFile(path));
  } catch (const platform::FileError& e) {
    AddLog(rt, std::string("  StartReply() announcements not read: ") + e.what(), 1);
    // The caller goes on with an empty list, so its next write replaces what could not be read.
    return {};
  }
}

void WriteNote(Runtime& rt, const std::vector<AnnouncedOffer>& note) {
  const std::string& path = rt.waitingReplies.announcedPath;
  platform::IFileSystem& files = rt.os.files();
  if (path.empty()) return;
  try {
    // An empty note is stored as no file at all.
    if (!note.empty())
      files.writeFile(path, AnnouncedText(note));
    else if (files.fileExists(path))
      files.deleteFile(path);
  } catch (const platform::FileError& e) {
    AddLog(rt, std::string("  StartReply() announcements not noted: ") + e.what(), 1);
  }
}

std::function<bool(platform::Hwnd)> ChatExists(Runtime& rt) {
  // Holds `rt` by reference, so the function must not outlive it.
  return [&rt](platform::Hwnd chat) { return rt.os.windows().isWindow(chat); };
}

}  // namespace

void NoteAnnouncing(Runtime& rt, const std::vector<AnnouncedOffer>& offers) {
  std::vector<AnnouncedOffer> note = ReadNote(rt);
  const std::vector<AnnouncedOffer> after = AnnouncingOf(note, offers, ChatExists(rt));
  // Skips the write when the message changed nothing.
  if (after != note) WriteNote(rt, after);
}

void AnnouncementTyped(Runtime& rt, bool begun) {
  std::vector<AnnouncedOffer> note = ReadNote(rt);
  const std::vector<AnnouncedOffer> after = TypingEnded(note, begun);
  if (after != note) WriteNote(rt, after);
}

void CarryAnnounced(Runtime& rt, const std::vector<ChatOffer>& recorded) {
  std::vector<AnnouncedOffer> note = ReadNote(rt);
  // Written without comparing; if no entry is carried, this deletes the file.
  if (!note.empty()) WriteNote(rt, CarriedAcross(note, recorded, ChatExists(rt)));
}

int TakeCarriedAnnounced(Runtime& rt, platform::Hwnd chat, const std::string& name) {
  std::vector<AnnouncedOffer> note = ReadNote(rt);
  const int taken = TakeCarried(note, chat, name);
  // Saved at once, so asking again for the same chat and name gives 0.
  if (taken > 0) WriteNote(rt, note);
  return taken;
}

void ChatScannedAfterStart(Runtime& rt, platform::Hwnd chat) {
  std::vector<AnnouncedOffer> note = ReadNote(rt);
  const std::vector<AnnouncedOffer> after = ChatScanned(note, chat);
  // ChatScanned only removes entries, so an equal size means an unchanged note.
  if (after.size() != note.size()) WriteNote(rt, after);
}

}  // namespace fetchora::core
