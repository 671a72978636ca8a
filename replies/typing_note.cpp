#include "replies/typing_note.h"

#include <charconv>

#include "core/announced_note.h"
#include "core/text.h"
#include "platform/file_system.h"

namespace fetchora::replies {

namespace {

// In place of the length of `before`: the box could not be read.
constexpr const char* kUnreadBox = "unread";

// A number, then a line break; advances `at` past it.
std::optional<std::int64_t> ReadNumberLine(const std::string& bytes, std::size_t& at) {
  const std::size_t end = bytes.find('\n', at);
  if (end == std::string::npos) return std::nullopt;
  std::int64_t n = 0;
  const auto [stop, error] = std::from_chars(bytes.data() + at, bytes.data() + end, n);
  if (error != std::errc() || stop != bytes.data() + end || n < 0) return std::nullopt;
  at = end + 1;
  return n;
}

}  // namespace

// "CHAT\nLENGTH OF BEFORE\n" then `before` and `text` as they stand; for a
// box that could not be read, "CHAT\nunread\n" then `text`.
std::string NoteText(const TypingNote& note) {
  const std::string head = std::to_string(note.chat) + "\n";
  if (!note.before) return head + kUnreadBox + "\n" + note.text;
  return head + std::to_string(note.before->size()) + "\n" + *note.before + note.text;
}

std::optional<TypingNote> ParseNote(const std::string& bytes) {
  std::size_t at = 0;
  const auto chat = ReadNumberLine(bytes, at);
  if (!chat) return std::nullopt;
  TypingNote note;
  note.chat = static_cast<platform::Hwnd>(*chat);
  const std::string unread = std::string(kUnreadBox) + "\n";
  if (bytes.compare(at, unread.size(), unread) == 0) {
    note.text = bytes.substr(at + unread.size());
    return note;
  }
  const auto length = ReadNumberLine(bytes, at);
  if (!length || static_cast<std::size_t>(*length) > bytes.size() - at) return std::nullopt;
  note.before = bytes.substr(at, static_cast<std::size_t>(*length));
  note.text = bytes.substr(at + note.before->size());
  return note;
}

std::optional<std::string> RestOfNote(const TypingNote& note, const std::string& box) {
  if (note.text.empty() || !note.before || !box.starts_with(*note.before)) return std::nullopt;
  const std::string typed = box.substr(note.before->size());
  if (typed.empty() || !note.text.starts_with(typed)) return std::nullopt;
  return note.text.substr(typed.size());
}

void NoteTyping(core::Runtime& rt, const TypingNote& note) {
  const std::string& path = rt.waitingReplies.notePath;
  if (path.empty()) return;
  try {
    rt.os.files().writeFile(path, NoteText(note));
  } catch (const platform::FileError& e) {
    core::AddLog(rt, std::string("  SendChatMsg() typed without a note: ") + e.what(), 1);
  }
}

void ForgetTyping(core::Runtime& rt) {
  const std::string& path = rt.waitingReplies.notePath;
  if (!path.empty() && rt.os.files().fileExists(path)) rt.os.files().deleteFile(path);
}

void TakeOverLeftTyping(core::Runtime& rt) {
  core::WaitingReplies& waiting = rt.waitingReplies;
  waiting.notePath = rt.GCF.AppData + kTypingNoteName;
  waiting.announcedPath = rt.GCF.AppData + core::kAnnouncedNoteName;
  platform::IFileSystem& files = rt.os.files();
  std::optional<TypingNote> note;
  try {
    if (files.fileExists(waiting.notePath)) note = ParseNote(files.readFile(waiting.notePath));
  } catch (const platform::FileError&) {
    return;  // the notes stay for the next start
  }
  const bool chatThere = note && rt.os.windows().isWindow(note->chat);
  const std::optional<std::string> box = chatThere ? rt.os.input().inputBoxText(note->chat) : std::nullopt;
  // A box that cannot be read may hold any beginning of the message: all
  // of it goes as it stands (nothing, when no key went: QQ sends no empty
  // message).
  const bool unread = chatThere && (!box || !note->before);
  const std::optional<std::string> rest = unread ? std::string()
                                          : box  ? RestOfNote(*note, *box)
                                                 : std::nullopt;
  // A start message the earlier copy began goes out (whole, or as far as it
  // came in a box that cannot be read): its offers were announced; one it
  // never began announced nothing.
  core::AnnouncementTyped(rt, rest.has_value());
  if (!rest) {
    ForgetTyping(rt);
    return;
  }
  // The note stays until the message went: this copy may be ended too.
  const std::uint64_t number = waiting.nextNumber++;
  const std::string chat = std::to_string(note->chat);
  core::AddLog(
      rt,
      unread ? "  SendChatMsg() #" + std::to_string(number) + " sends a message left half-typed in chat " +
                   chat + " as it stands: its box cannot be read"
             : "  SendChatMsg() #" + std::to_string(number) + " finishes a message left half-typed in chat " +
                   chat + ", " + std::to_string(core::Utf8ToUtf16(*rest).size()) + " units to go",
      1);
  core::WaitingReply left;
  left.number = number;
  left.chat = note->chat;
  left.text = *rest;
  left.since = rt.os.clock().tickCount();
  // All of it typed already: only its Alt+S is missing.
  left.inBox = rest->empty();
  left.begun = true;
  waiting.messages.push_front(std::move(left));
}

}  // namespace fetchora::replies
