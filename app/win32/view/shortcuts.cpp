/*
 * Matches a pressed key against shortcut texts such as "Shift+F9" and picks the action that
 * carries the match. ActionForKey takes the first Action control that MatchesShortcut accepts.
 * Modifiers are read with GetKeyState, which follows the message being handled, so call both
 * functions while handling the key message.
 */
#include "app/win32/view/shortcuts.h"

#include <sstream>

namespace fetchora::win32::view {

namespace {

bool held(int key) {
  return (GetKeyState(key) & 0x8000) != 0;
}

// The virtual key of "F1".."F24" or of one letter or digit; 0 otherwise.
UINT keyOf(const std::string& name) {
  if (name.size() >= 2 && name[0] == 'F') {
    const int n = std::stoi(name.substr(1));
    // "F9" gives n = 9 and VK_F1 + 8, which is VK_F9.
    if (n >= 1 && n <= 24) return static_cast<UINT>(VK_F1 + n - 1);
  }
  if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
    return static_cast<UINT>(std::toupper(static_cast<unsigned char>(name[0])));
  return 0;
}

}  // namespace

bool MatchesShortcut(const std::string& shortcut, WPARAM virtualKey) {
  if (shortcut.empty()) return false;
  bool shift = false, ctrl = false, alt = false;
  UINT key = 0;
  std::istringstream parts(shortcut);
  std::string part;
  while (std::getline(parts, part, '+')) {
    if (part == "Shift")
      shift = true;
    else if (part == "Ctrl")
      ctrl = true;
    else if (part == "Alt")
      alt = true;
    else
      key = keyOf(part);
  }
  // Modifiers must match exactly: with Ctrl held as well, "Shift+F9" does not match.
  return key != 0 && key == virtualKey && shift == held(VK_SHIFT) && ctrl == held(VK_CONTROL) &&
         alt == held(VK_MENU);
}

shell::Control* ActionForKey(shell::Form& form, WPARAM virtualKey) {
  for (shell::Control* c : form.controls()) {
    if (c->kind() == shell::ControlKind::Action && MatchesShortcut(c->shortcut(), virtualKey)) return c;
  }
  return nullptr;
}

}  // namespace fetchora::win32::view
