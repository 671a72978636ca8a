// IUserDialogs: message boxes and the file, folder and input dialogs are
// windows that block their calling simulated thread (serving its window
// messages meanwhile, as a modal loop does) until the simulated user, by the
// answer policy, or the program closes them.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "platform/sim/dialog_answers.h"
#include "platform/sim/kernel.h"
#include "platform/sim/modal_box.h"
#include "platform/user_dialogs.h"

namespace fetchora::sim {

class SimUserDialogs : public platform::IUserDialogs {
 public:
  SimUserDialogs(Kernel& kernel, SimWindows& windows, std::string desktopFolder);

  int messageBox(Hwnd owner, const std::string& text, const std::string& caption,
                 std::uint32_t flags) override;
  std::optional<platform::SaveDialogResult> saveFile(Hwnd owner, const std::string& title,
                                                     const std::vector<platform::FileFilter>& filters,
                                                     const std::string& defaultExt,
                                                     const std::string& fileName) override;
  std::optional<std::string> browseFolder(Hwnd owner, const std::string& caption,
                                          const std::string& startFolder) override;
  std::optional<std::string> inputBox(const std::string& caption, const std::string& prompt,
                                      const std::string& defaultText) override;

  // Without a policy every box is answered "ok"/"yes" and counted unmatched.
  void setPolicy(AnswerPolicy policy) { policy_ = std::move(policy); }
  void setAnswerDelay(std::uint32_t ms) { answerDelayMs_ = ms; }
  const std::vector<DialogRecord>& records() const { return records_; }

 private:
  // Shows the box, schedules the user's answer and serves the calling
  // thread's window messages until the box is closed.
  void runModal(ModalBox& box, const DialogRequest& request, std::size_t record);
  void answer(ModalBox& box, const DialogRequest& request, std::size_t record);
  std::size_t record(const DialogRequest& request);
  Rect centred(std::int32_t width, std::int32_t height);

  Kernel& kernel_;
  SimWindows& windows_;
  std::string desktopFolder_;
  AnswerPolicy policy_;
  std::uint32_t answerDelayMs_ = 500;
  std::vector<DialogRecord> records_;
  std::map<std::size_t, int> filters_;  // record -> chosen filter of a Save dialog
};

}  // namespace fetchora::sim
