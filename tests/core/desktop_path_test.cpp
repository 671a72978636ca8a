// Where the storage folder points before the user chose one.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "core/settings_paths.h"
#include "platform/sim/desktop.h"

namespace fetchora::core {
namespace {

// An unset registry means that no value is written at all, which is a different case from a value
// made of blanks.
struct DesktopCase {
  const char* what;
  std::string shell;
  std::optional<std::string> registry;
  bool profileDesktopExists;
  std::string expected;
};

// The order is shell, registry, the profile's Desktop folder, then the profile's 桌面. A value of
// three blanks is passed over, yet " R:\reg" keeps its leading blank and only gains the closing
// backslash.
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
    sim::SimDesktopOptions o;
    // Each case gets its own root, so a Desktop folder made for one case cannot turn up in the
    // last, which needs it absent.
    o.root = std::filesystem::temp_directory_path() /
             ("fetchora-desktop-" + std::to_string(std::random_device{}()));
    o.desktopFolder = c.shell;
    o.environment = {{"USERPROFILE", "C:\\Users\\me"}};
    {
      // The desktop lives in an inner scope so that it is destroyed before its root folder is
      // deleted.
      sim::SimDesktop desk(o);
      if (c.registry)
        desk.registry().writeString(platform::Hive::CurrentUser, kShellFoldersKey, "Desktop", *c.registry,
                                    true);
      if (c.profileDesktopExists) desk.files().forceDirectories("C:\\Users\\me\\Desktop");
      EXPECT_EQ(GetDesktopPath(desk.system(), desk.registry(), desk.files(), "Desktop"), c.expected)
          << c.what;
    }
    std::filesystem::remove_all(o.root);
  }
}

}  // namespace
}  // namespace fetchora::core
