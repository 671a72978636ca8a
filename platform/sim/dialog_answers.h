// How the simulated user answers the program's boxes and dialogs, and the
// record of every box shown.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace fetchora::sim {

struct DialogRequest {
  enum class Kind { MessageBox, SaveFile, BrowseFolder, InputBox };
  Kind kind = Kind::MessageBox;
  std::string caption;
  std::string text;  // message, prompt, or the proposed file name / folder
  std::uint32_t flags = 0;
};

struct DialogAnswer {
  // Keep: the user leaves the box open.
  enum class Kind { Keep, Yes, No, Ok, Cancel, Text, Path };
  Kind kind = Kind::Ok;
  std::string value;    // for Text and Path
  int filter = 1;       // for Path in a Save dialog
  bool matched = true;  // false: no rule of the user covered the box

  static DialogAnswer of(Kind kind, bool matched = true) {
    DialogAnswer a;
    a.kind = kind;
    a.matched = matched;
    return a;
  }
};

using AnswerPolicy = std::function<DialogAnswer(const DialogRequest&)>;

struct DialogRecord {
  std::uint64_t at = 0;  // when the box opened
  DialogRequest::Kind kind = DialogRequest::Kind::MessageBox;
  std::string caption;
  std::string text;
  std::string answer;  // "ok", "cancel", "yes", "no", a path or a text; "none" while open
  bool matched = false;
};

}  // namespace fetchora::sim
