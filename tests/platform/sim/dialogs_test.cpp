/*
 * Checks how simulated dialogs get their answers: from a policy the test installs, or from another
 * thread acting on the open box. The dialog call blocks its own thread while other simulated
 * threads keep running, which lets a spawned thread look at the box or press its buttons. Each
 * answered dialog leaves a record, which is read after the run along with the returned values.
 */
#include <gtest/gtest.h>

#include <map>

#include "platform/codes.h"
#include "tests/support/sim_fixture.h"

namespace fetchora::sim {
namespace {

namespace mb = platform::mb;
using fetchora::testing::SimFixture;

class DialogsTest : public SimFixture {};

TEST_F(DialogsTest, MessageBoxIsAnsweredByThePolicyAfterADelay) {
  desk().simDialogs().setPolicy([](const DialogRequest& r) {
    const bool match = r.text.find("确定要关闭软件") != std::string::npos;
    // The second argument says whether the policy recognised the question; it comes back as the
    // record's matched flag.
    return DialogAnswer::of(match ? DialogAnswer::Kind::No : DialogAnswer::Kind::Yes, match);
  });
  int answer = 0;
  Hwnd seenBox = 0;
  std::uint64_t answeredAt = 0;
  runProgram([&] {
    // Looks at 100 ms, before the answer that comes no earlier than 500 ms, so it must find the
    // box open. The last check shows that the box is gone afterwards.
    desk().kernel().spawn("look", program(), [&] {
      desk().clock().sleep(100);
      seenBox = desk().windows().findWindow("#32770", "Morvane软件");
    });
    answer =
        desk().dialogs().messageBox(0, "确定要关闭软件吗?", "Morvane软件", mb::kYesNo | mb::kIconQuestion);
    answeredAt = desk().kernel().now();
  });
  EXPECT_NE(seenBox, 0u);
  EXPECT_EQ(answer, mb::kIdNo);
  EXPECT_GE(answeredAt, 500u);
  ASSERT_EQ(desk().simDialogs().records().size(), 1u);
  const DialogRecord& r = desk().simDialogs().records()[0];
  EXPECT_EQ(r.answer, "no");
  EXPECT_TRUE(r.matched);
  EXPECT_EQ(desk().windows().findWindow("#32770", "Morvane软件"), 0u);
}

TEST_F(DialogsTest, OpenBoxServesTheThreadsWindowMessagesAndGoesByEnterOnAButton) {
  // Keep leaves the box open, so only the key press from the other thread can end the call.
  desk().simDialogs().setPolicy(
      [](const DialogRequest&) { return DialogAnswer::of(DialogAnswer::Kind::Keep); });
  struct Proc : platform::IWindowProc {
    int ticks = 0;
    std::int64_t onMessage(Hwnd, std::uint32_t m, std::uint64_t, std::int64_t) override {
      if (m == platform::wm::kTimer) ++ticks;
      return 0;
    }
  } proc;
  int answer = 0;
  runProgram([&] {
    auto& os = desk();
    const Hwnd main = os.windows().createWindow({"TFetchora", "Fetchora", {0, 0, 300, 300}, 0, true}, &proc);
    // The box stays open for about five seconds. At one tick a second at least four must reach the
    // procedure, which shows that the open box dispatches the thread's messages.
    os.windows().setTimer(main, 1, 1000);
    os.kernel().spawn("user", program(), [&] {
      os.clock().sleep(5000);
      const Hwnd box = os.windows().findWindow("#32770", "Morvane软件");
      const Hwnd cancel = os.windows().findWindowEx(box, 0, "Button", "取消");
      // The button is renamed and then found by its new text. The result must still be cancel, so
      // it depends on which button it is and not on its caption.
      os.windows().sendSetText(cancel, "不要");
      // The key goes to the button itself, not to the box, so Enter has to choose that button.
      os.windows().postMessage(os.windows().findWindowEx(box, 0, "Button", "不要"), platform::wm::kKeyDown,
                               platform::vk::kReturn, 0);
    });
    answer = os.dialogs().messageBox(main, "继续?", "Morvane软件", mb::kOkCancel);
    os.windows().destroyWindow(main);
  });
  EXPECT_EQ(answer, mb::kIdCancel);
  EXPECT_GE(proc.ticks, 4);
  EXPECT_EQ(desk().simDialogs().records()[0].answer, "cancel");
}

TEST_F(DialogsTest, FileFolderAndInputDialogsTakeThePolicysAnswer) {
  using Kind = DialogAnswer::Kind;
  std::map<std::string, DialogAnswer> answers;
  answers["导出"] = DialogAnswer::of(Kind::Path);
  // The path has no extension, so the dialog has to add the default one passed to saveFile.
  answers["导出"].value = "D:\\out\\records";
  // The index is handed back as the policy gave it, even though the call offers a single filter.
  answers["导出"].filter = 3;
  answers["另存"] = DialogAnswer::of(Kind::Cancel);
  // No value is set here, so the dialog returns the folder it was opened with.
  answers["选择目录"] = DialogAnswer::of(Kind::Ok);
  answers["访问码"] = DialogAnswer::of(Kind::Text);
  answers["访问码"].value = "8830417";
  // Answers are chosen by caption. A dialog with a caption not in the map makes at() throw instead
  // of getting a default answer.
  desk().simDialogs().setPolicy([&](const DialogRequest& r) { return answers.at(r.caption); });
  std::optional<platform::SaveDialogResult> exported, cancelled;
  std::optional<std::string> folder, code;
  runProgram([&] {
    auto& d = desk().dialogs();
    exported = d.saveFile(0, "导出", {{"Excel", "*.xls"}}, "xls", "记录.xls");
    cancelled = d.saveFile(0, "另存", {}, "", "a.txt");
    folder = d.browseFolder(0, "选择目录", "D:\\Filexxx");
    code = d.inputBox("访问码", "请输入", "");
  });
  ASSERT_TRUE(exported);
  EXPECT_EQ(exported->path, "D:\\out\\records.xls");  // the default extension is added
  EXPECT_EQ(exported->filterIndex, 3);
  // Cancelling gives an empty optional, not a result with an empty path. The cancelled dialog is
  // still recorded, so the four calls leave four records.
  EXPECT_FALSE(cancelled);
  EXPECT_EQ(folder, "D:\\Filexxx");
  EXPECT_EQ(code, "8830417");
  EXPECT_EQ(desk().simDialogs().records().size(), 4u);
}

}  // namespace
}  // namespace fetchora::sim
