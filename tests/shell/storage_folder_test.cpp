// The storage folder's button: the chosen folder with one trailing
// backslash, and the message for a folder that does not exist.
#include "shell/storage_folder.h"

#include <gtest/gtest.h>

#include "shell/headless_view.h"
#include "tests/support/sim_fixture.h"

namespace fetchora::shell {
namespace {

using sim::DialogAnswer;
using sim::DialogRequest;

class StorageFolder : public testing::SimFixture {};

TEST_F(StorageFolder, ChosenFolderGoesIntoTheFieldWithOneBackslash) {
  struct Case {
    std::optional<std::string> chosen;  // nullopt: Cancel
    std::string field;
    bool warned;
  };
  // A folder that does not exist is still put into the field, and the warning follows. Cancel
  // leaves the field at the view's initial folder.
  const Case cases[] = {
      {"C:\\Work", "C:\\Work\\", false},
      {"C:\\Work\\", "C:\\Work\\", false},
      {"C:\\Missing", "C:\\Missing\\", true},
      {std::nullopt, "D:\\Filexxx\\", false},
  };
  // The policy is installed once but reads the current case through this pointer, so it must be
  // set before the button is clicked.
  const Case* c = nullptr;
  std::string startFolder;
  desk().simDialogs().setPolicy([&](const DialogRequest& r) {
    // Answers the warning box. Returning early also keeps its text from overwriting startFolder.
    if (r.kind != DialogRequest::Kind::BrowseFolder) return DialogAnswer::of(DialogAnswer::Kind::Ok);
    startFolder = r.text;
    if (!c->chosen) return DialogAnswer::of(DialogAnswer::Kind::Cancel);
    DialogAnswer a = DialogAnswer::of(DialogAnswer::Kind::Path);
    a.value = *c->chosen;
    return a;
  });
  run([&] {
    // C:\Work is the one folder created here, so that C:\Missing triggers the warning.
    desk().files().forceDirectories("C:\\Work");
    for (const Case& one : cases) {
      c = &one;
      HeadlessView view;
      // Records pile up over the cases, so the difference is checked: one for the browse dialog
      // and a second for the warning.
      const std::size_t before = desk().simDialogs().records().size();
      GlobalPathButtonClick(desk(), 0, view["GlobalPath"]);
      EXPECT_EQ(startFolder, "D:\\Filexxx\\");
      EXPECT_EQ(view["GlobalPath"].text(), one.field);
      const auto& records = desk().simDialogs().records();
      ASSERT_EQ(records.size() - before, one.warned ? 2u : 1u) << one.field;
      if (one.warned) {
        EXPECT_EQ(records.back().text, "选择的目录不正确!");
        EXPECT_EQ(records.back().caption, "Morvane软件");
      }
    }
  });
}

}  // namespace
}  // namespace fetchora::shell
