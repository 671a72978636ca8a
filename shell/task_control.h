// Task control: the start button's command that starts and stops a
// receiving task, the block and extension lists, and the locking of the
// settings controls while a task runs.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/runtime.h"
#include "platform/threads.h"
#include "shell/main_window.h"

namespace fetchora::shell {

// The two threads of one task.
struct TaskThreads {
  std::shared_ptr<platform::IThread> worker;
  std::shared_ptr<platform::IThread> watcher;
};

// Creates and starts the receive worker, then the completion watcher, of a
// task with its stop event.
using TaskThreadFactory = std::function<TaskThreads(core::Runtime&, store::RecordStore&,
                                                    std::shared_ptr<platform::IEvent>, platform::Hwnd)>;

// The titles of QQ's windows that never hold a conversation.
const std::vector<std::string>& BuiltInTitles();

// Appends every non-empty line, untrimmed, in order.
void AddLinesToArray(std::vector<std::string>& array, const std::vector<std::string>& lines);
// The items of an extension list: commas and blanks separate, a double
// quote encloses an item with separators in it; empty items are dropped.
std::vector<std::string> SplitDelimited(const std::string& text);

class TaskControl {
 public:
  TaskControl(shell::TFetchora& main, TaskThreadFactory factory);

  bool running() const { return running_; }
  // Asked before every task start; false keeps the task from starting (it
  // has told the user why).
  void setStartCheck(std::function<bool()> check) { startCheck_ = std::move(check); }
  // Starts a task when none runs, stops it when one runs.
  void ActPlanExecute();
  void SetBlockArray();
  void EnabledEdit(bool enable);
  // Without a sender every editor follows its check box; with one only the
  // pair of that check box.
  void SetCheckEnabled(const shell::Control* sender);
  void ShowFileExtensions();
  platform::ThreadId workerThreadId() const { return workerThread_; }
  // The threads of every task started so far (the program end waits for
  // the ones still running).
  const std::vector<TaskThreads>& allThreads() const { return threads_; }

 private:
  bool start();
  // Rows an earlier copy gave a target but did not see its dialog take:
  // saving when QQ took the offer, left for the next scan when the chat
  // still offers it to be saved.
  void settleNotedTargets();
  void carryAnnouncements();
  void stop();
  void commonSteps(bool old);
  shell::Control& c(const char* name) { return main_.form().control(name); }

  shell::TFetchora& main_;
  core::Runtime& rt_;
  TaskThreadFactory factory_;
  std::function<bool()> startCheck_;
  bool running_ = false;
  // A start is waiting for the work lock.
  bool starting_ = false;
  struct StartingFlag {
    explicit StartingFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~StartingFlag() { flag_ = false; }
    StartingFlag(const StartingFlag&) = delete;
    StartingFlag& operator=(const StartingFlag&) = delete;
    bool& flag_;
  };
  std::shared_ptr<platform::IEvent> stopEvent_;
  platform::ThreadId workerThread_ = 0;
  std::vector<TaskThreads> threads_;
};

}  // namespace fetchora::shell
