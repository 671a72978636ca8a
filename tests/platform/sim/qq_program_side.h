// The few things the program does to QQ's windows, played by a test on its
// simulated thread: find an element, click it, fill and confirm a dialog.
#pragma once

#include <optional>
#include <string>

#include "platform/codes.h"
#include "platform/sim/desktop.h"

namespace fetchora::sim::testing {

class ProgramSide {
 public:
  explicit ProgramSide(SimDesktop& desk) : os_(desk) {}

  // The screen location of `action` under the list item `item`.
  std::optional<platform::AccLocation> locate(Hwnd h, const std::string& item, const std::string& action) {
    std::shared_ptr<platform::IAccObject> root;
    if (os_.accessibility().objectFromWindow(h, platform::acc::kObjIdClient, root) != platform::hr::kOk)
      return {};
    return search(*root, item, action, false);
  }

  void postClickAt(Hwnd h, std::int32_t x, std::int32_t y) {
    const std::int64_t l = platform::makeMouseLParam(x, y);
    os_.windows().postMessage(h, platform::wm::kLButtonDown, 0, l);
    os_.windows().postMessage(h, platform::wm::kLButtonUp, 0, l);
  }

  bool clickAction(Hwnd h, const std::string& item, const std::string& action) {
    auto loc = locate(h, item, action);
    if (!loc) return false;
    const platform::Rect r = os_.windows().windowRect(h);
    postClickAt(h, loc->left - r.Left, loc->top - r.Top);
    return true;
  }

  // Sets the path into the first path box (or every box) and posts Enter to
  // the confirming button.
  void fillAndConfirm(Hwnd dialog, const std::string& path) {
    Hwnd box = 0, button = 0;
    os_.windows().enumChildWindows(dialog, [&](Hwnd c) {
      const std::string cls = os_.windows().className(c);
      const std::string text = os_.windows().windowText(c);
      if (!box && (cls == "ComboBox" || cls == "Edit")) box = c;
      if (cls == "Button" &&
          (text.find("保存") != std::string::npos || text.find("确定") != std::string::npos))
        button = c;
      return true;
    });
    os_.windows().sendSetText(box, path);
    os_.windows().postMessage(button, platform::wm::kKeyDown, platform::vk::kReturn, 0);
  }

  void sleep(std::uint32_t ms) { os_.clock().sleep(ms); }

 private:
  std::optional<platform::AccLocation> search(platform::IAccObject& obj, const std::string& item,
                                              const std::string& action, bool underItem) {
    std::int32_t n = 0;
    obj.childCount(n);
    for (std::int32_t i = 1; i <= n; ++i) {
      std::shared_ptr<platform::IAccObject> child;
      const auto id = platform::AccVariant::integer(i);
      const bool full = obj.child(id, child) == platform::hr::kOk && child;
      std::string name;
      if (full)
        child->name(platform::AccVariant::integer(0), name);
      else
        obj.name(id, name);
      if (underItem && name == action) {
        platform::AccLocation loc;
        if (full)
          child->location(platform::AccVariant::integer(0), loc);
        else
          obj.location(id, loc);
        return loc;
      }
      if (name == "MsgView") continue;
      if (full)
        if (auto found = search(*child, item, action, underItem || name == item)) return found;
    }
    return std::nullopt;
  }

  SimDesktop& os_;
};

}  // namespace fetchora::sim::testing
