/*
 * Shows message, save, folder and input boxes as simulated windows and lets a policy answer them
 * in the user's place. Each call fills a BoxSpec, records the request, and blocks in runModal
 * until the box closes; then it turns the result into a return value and completes the record. The
 * answer comes from a kernel timer after answerDelayMs_, while the calling thread pumps messages.
 * The record's index ties the request, its answer and the chosen filter together.
 */
#include "platform/sim/sim_user_dialogs.h"

#include <algorithm>
#include <stdexcept>

#include "platform/codes.h"

namespace fetchora::sim {

namespace mb = platform::mb;
using Kind = DialogAnswer::Kind;

namespace {

// The confirming and cancelling buttons of the save, folder and input boxes; message boxes use the
// mb ids.
constexpr int kConfirm = 1;
constexpr int kCancel = 2;

std::vector<BoxButton> messageButtons(std::uint32_t flags) {
  // The low four bits choose the buttons and the rest, such as the icon, is ignored: 0x24 gives 4,
  // Yes and No. Unlisted sets get a lone OK.
  switch (flags & 0xF) {
    case mb::kOkCancel:
      return {{mb::kIdOk, "确定"}, {mb::kIdCancel, "取消"}};
    case 0x3:  // MB_YESNOCANCEL
      return {{mb::kIdYes, "是"}, {mb::kIdNo, "否"}, {mb::kIdCancel, "取消"}};
    case mb::kYesNo:
      return {{mb::kIdYes, "是"}, {mb::kIdNo, "否"}};
    default:
      return {{mb::kIdOk, "确定"}};
  }
}

bool has(const std::vector<BoxButton>& buttons, int id) {
  return std::any_of(buttons.begin(), buttons.end(), [id](const BoxButton& b) { return b.id == id; });
}

// The button a user's answer presses in a message box.
int buttonFor(const DialogAnswer& a, const std::vector<BoxButton>& buttons) {
  // Takes the first wanted id that the box offers, else its first button, so the result is a
  // button the box has.
  auto first = [&](std::initializer_list<int> ids) {
    for (int id : ids)
      if (has(buttons, id)) return id;
    return buttons.front().id;
  };
  switch (a.kind) {
    case Kind::No:
      // No on an OK/Cancel box presses Cancel; on a box with just OK it falls back to OK.
      return first({mb::kIdNo, mb::kIdCancel});
    case Kind::Cancel:
      return first({mb::kIdCancel, mb::kIdNo});
    default:
      return first({mb::kIdYes, mb::kIdOk});
  }
}

// The word for the record; an unknown id appears as its number.
std::string idName(int id) {
  switch (id) {
    case mb::kIdOk:
      return "ok";
    case mb::kIdCancel:
      return "cancel";
    case mb::kIdYes:
      return "yes";
    case mb::kIdNo:
      return "no";
    default:
      return std::to_string(id);
  }
}

bool hasExtension(const std::string& path) {
  const auto slash = path.find_last_of('\\');
  const auto dot = path.find_last_of('.');
  // A dot in a folder name does not count: "C:\v1.2\setup" has no extension.
  return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

}  // namespace

SimUserDialogs::SimUserDialogs(Kernel& kernel, SimWindows& windows, std::string desktopFolder)
    : kernel_(kernel), windows_(windows), desktopFolder_(std::move(desktopFolder)) {}

Rect SimUserDialogs::centred(std::int32_t width, std::int32_t height) {
  const Rect area = windows_.workArea();
  const std::int32_t left = (area.width() - width) / 2;
  const std::int32_t top = (area.height() - height) / 2;
  return {left, top, left + width, top + height};
}

// Returns an index because another box may add records while this one is open. The answer reads
// "none" until the caller fills it in.
std::size_t SimUserDialogs::record(const DialogRequest& request) {
  records_.push_back({kernel_.now(), request.kind, request.caption, request.text, "none", false});
  return records_.size() - 1;
}

// The modal loop. It returns once the box is closed, and it needs a simulated thread, whose
// process and id the box is opened with. The box must be owned by a shared_ptr, as
// shared_from_this is called on it.
void SimUserDialogs::runModal(ModalBox& box, const DialogRequest& request, std::size_t index) {
  SimThread* self = kernel_.current();
  if (!self) throw std::logic_error("a modal box outside a simulated thread");
  box.open(self->process, self->id);
  // The timer can fire after this call has returned, so it shares ownership of the box, copies the
  // request and does nothing if the box is closed.
  auto held = std::static_pointer_cast<ModalBox>(box.shared_from_this());
  kernel_.after(answerDelayMs_, [this, held, request, index] {
    if (!held->closed()) answer(*held, request, index);
  });
  std::optional<int> quitCode;
  while (!box.closed()) {
    // Waiting on closed() too lets the loop end when the box closes without a new message for this
    // thread.
    kernel_.block([&box, self] { return box.closed() || self->arrivals > self->seen; }, std::nullopt);
    platform::Msg m;
    // Tested before each peek, so messages still queued after the close are left for the caller's
    // own loop.
    while (!box.closed() && kernel_.peek(m, true)) {
      if (m.message == platform::wm::kQuit) {
        // The quit message is taken off the queue here, so its code is kept and the box cancelled.
        quitCode = static_cast<int>(m.wParam);
        box.press(kCancel);
        break;
      }
      if (m.hwnd) windows_.dispatch(m);  // thread messages are lost in a modal loop
    }
  }
  // Posted again so that the outer message loop ends too. Posting it inside the loop could feed it
  // back to the peek above.
  if (quitCode) kernel_.postQuit(*quitCode);
}

// Runs from the timer. Without a policy the answer is OK, recorded as not matched.
void SimUserDialogs::answer(ModalBox& box, const DialogRequest& request, std::size_t index) {
  DialogAnswer a = policy_ ? policy_(request) : DialogAnswer::of(Kind::Ok, false);
  records_[index].matched = a.matched;
  // Leaves the box open; runModal goes on pumping until something else closes it.
  if (a.kind == Kind::Keep) return;
  if (request.kind == DialogRequest::Kind::MessageBox) {
    box.press(buttonFor(a, messageButtons(request.flags)));
    return;
  }
  // These boxes have no No button, so No counts as Cancel.
  if (a.kind == Kind::Cancel || a.kind == Kind::No) {
    box.press(kCancel);
    return;
  }
  // Other confirming answers keep the text the box proposes.
  if (a.kind == Kind::Path || a.kind == Kind::Text) box.setEditText(a.value);
  // Stored before the press, because saveFile reads it once the box has closed.
  filters_[index] = a.filter;
  box.press(kConfirm);
}

int SimUserDialogs::messageBox(Hwnd owner, const std::string& text, const std::string& caption,
                               std::uint32_t flags) {
  BoxSpec setup;
  setup.title = caption;
  setup.owner = owner;
  setup.rect = centred(360, 170);
  setup.message = text;
  setup.buttons = messageButtons(flags);
  setup.defaultId = setup.buttons.front().id;
  // Closing the window counts as Cancel if there is such a button, else as OK. A Yes/No box has
  // neither, so closeId keeps its default.
  if (has(setup.buttons, mb::kIdCancel))
    setup.closeId = mb::kIdCancel;
  else if (!has(setup.buttons, mb::kIdNo))
    setup.closeId = mb::kIdOk;
  const DialogRequest request{DialogRequest::Kind::MessageBox, caption, text, flags};
  const std::size_t index = record(request);
  auto box = std::make_shared<ModalBox>(windows_, setup);
  runModal(*box, request, index);
  records_[index].answer = idName(box->result());
  return box->result();
}

std::optional<platform::SaveDialogResult> SimUserDialogs::saveFile(Hwnd owner, const std::string& title,
                                                                   const std::vector<platform::FileFilter>&,
                                                                   const std::string& defaultExt,
                                                                   const std::string& fileName) {
  BoxSpec setup;
  setup.title = title.empty() ? "另存为" : title;
  setup.owner = owner;
  setup.rect = centred(560, 420);
  setup.edit = fileName;
  setup.buttons = {{kConfirm, "保存(&S)"}, {kCancel, "取消"}};
  setup.defaultId = kConfirm;
  setup.closeId = kCancel;
  // The policy sees the title actually shown, including the default one, and the proposed file
  // name.
  const DialogRequest request{DialogRequest::Kind::SaveFile, setup.title, fileName, 0};
  const std::size_t index = record(request);
  auto box = std::make_shared<ModalBox>(windows_, setup);
  runModal(*box, request, index);
  std::string path = box->editText();
  // Confirming with an empty name counts as cancelling.
  if (box->result() != kConfirm || path.empty()) {
    records_[index].answer = "cancel";
    return std::nullopt;
  }
  // A name without a drive lands on the desktop: "report" with the extension "txt" becomes
  // "report.txt" in desktopFolder_, while "D:\a.log" stays as it is.
  if (path.size() < 2 || path[1] != ':') path = desktopFolder_ + "\\" + path;
  if (!defaultExt.empty() && !hasExtension(path)) path += "." + defaultExt;
  records_[index].answer = path;
  // Filter 1 stands in when the box was confirmed without an answer from the policy step.
  return platform::SaveDialogResult{path, filters_.count(index) ? filters_[index] : 1};
}

std::optional<std::string> SimUserDialogs::browseFolder(Hwnd owner, const std::string& caption,
                                                        const std::string& startFolder) {
  BoxSpec setup;
  setup.title = "浏览文件夹";
  setup.owner = owner;
  setup.rect = centred(320, 400);
  setup.message = caption;
  // The edit text is the chosen folder, so confirming unchanged returns the start folder, or the
  // desktop when none was given.
  setup.edit = startFolder.empty() ? desktopFolder_ : startFolder;
  setup.buttons = {{kConfirm, "确定"}, {kCancel, "取消"}};
  setup.defaultId = kConfirm;
  setup.closeId = kCancel;
  const DialogRequest request{DialogRequest::Kind::BrowseFolder, caption, *setup.edit, 0};
  const std::size_t index = record(request);
  auto box = std::make_shared<ModalBox>(windows_, setup);
  runModal(*box, request, index);
  const std::string path = box->editText();
  if (box->result() != kConfirm || path.empty()) {
    records_[index].answer = "cancel";
    return std::nullopt;
  }
  records_[index].answer = path;
  return path;
}

std::optional<std::string> SimUserDialogs::inputBox(const std::string& caption, const std::string& prompt,
                                                    const std::string& defaultText) {
  BoxSpec setup;
  setup.className = "TInputQueryForm";
  setup.title = caption;
  setup.rect = centred(300, 150);
  setup.message = prompt;
  setup.edit = defaultText;
  setup.buttons = {{kConfirm, "确定"}, {kCancel, "取消"}};
  setup.defaultId = kConfirm;
  setup.closeId = kCancel;
  // The policy is given the prompt, not the default text.
  const DialogRequest request{DialogRequest::Kind::InputBox, caption, prompt, 0};
  const std::size_t index = record(request);
  auto box = std::make_shared<ModalBox>(windows_, setup);
  runModal(*box, request, index);
  // Unlike the save and folder boxes, a confirmed empty text is a valid answer and comes back as
  // an empty string; nullopt means cancelled.
  if (box->result() != kConfirm) {
    records_[index].answer = "cancel";
    return std::nullopt;
  }
  records_[index].answer = box->editText();
  return box->editText();
}

}  // namespace fetchora::sim
