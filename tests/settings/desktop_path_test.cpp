// Where the storage folder points before the user chose one.
#include <gtest/gtest.h>

#include "core/settings_paths.h"
#include "fake_desktop.h"

namespace fetchora::core {
namespace {

// An empty shell string means that the system gave no answer. A registry of nullopt leaves the
// value out altogether, which is a different case from a blank one.
struct DesktopCase {
  const char* what;
  std::string shell;
  std::optional<std::string> registry;
  bool profileDesktopExists;
  std::string expected;
};

// The order is shell, registry, Desktop in the profile, then 桌面 in the profile, and the answer
// ends in a backslash. A registry value of blanks alone is passed over, yet a leading blank before
// a path is kept. The last choice is returned although the fake files hold no such folder.
TEST(GetDesktopPath, FallsBackInOrder) {
  const DesktopCase cases[] = {
      {"shell answers", "C:\\Users\\me\\桌面", "R:\\reg", true, "C:\\Users\\me\\桌面\\"},
      {"registry value", "", "R:\\reg", true, "R:\\reg\\"},
      {"registry value kept untrimmed", "", " R:\\reg", true, " R:\\reg\\"},
      {"blank registry value", "", "   ", true, "C:\\Users\\me\\Desktop\\"},
      {"profile Desktop", "", std::nullopt, true, "C:\\Users\\me\\Desktop\\"},
      {"profile Chinese desktop", "", std::nullopt, false, "C:\\Users\\me\\桌面\\"},
  };
  for (const auto& c : cases) {
    testing::FakeFiles files;
    testing::FakeSystem system;
    testing::FakeRegistry registry;
    system.desktop = c.shell;
    system.env["USERPROFILE"] = "C:\\Users\\me";
    if (c.registry) registry.values[std::string(kShellFoldersKey) + "\\Desktop"] = *c.registry;
    if (c.profileDesktopExists) files.createDirectory("C:\\Users\\me\\Desktop");
    EXPECT_EQ(GetDesktopPath(system, registry, files, "Desktop"), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace fetchora::core
