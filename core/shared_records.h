// The shared records and message codes of the program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/types.h"

namespace fetchora::core {

using platform::Hwnd;
using platform::Point;
using platform::Rect;

// Private window messages (all above WM_USER).
constexpr std::uint32_t WM_APPMSG = 0x608;
constexpr std::uint32_t AM_CHECKFILE = 0x611;
constexpr std::uint32_t AM_SHOWMAIN = 0x613;
constexpr std::uint32_t WM_SNIFFFILE = 0x616;
constexpr std::uint32_t AM_REFRESH = 0x617;

// The three chat messages and their switches.
struct TReply {
  std::string StartMsg;
  std::string EndMsg;
  std::string FailMsg;
  bool iStart = false;
  bool iEnd = false;
  bool iFail = false;
};

// Run-time configuration: program fields filled at start-up, task fields
// copied from the settings at every task start.
struct TGlobalConfig {
  std::string AppPath;   // folder of the program file, with a trailing backslash
  std::string AppExe;    // file name of the program file
  std::string User;      // signature line of every chat message
  std::string AppTitle;  // "Fetchora v" + version
  std::string AppData;   // %APPDATA%\Morvane\  (with the trailing backslash)
  std::string SavePath;  // folder template
  std::string SaveFile;  // file-name template
  bool iAllowExt = false;
  bool iBlockQQ = false;
  std::vector<std::string> BlockNick;
  std::vector<std::string> BlockQQ;
  std::vector<std::string> AllowExt;
  TReply Reply;
  std::int32_t OverFile = 0;  // 0 nothing, 1 minimise, 2 close
};

// One file offer found in a chat window.
struct TSaveFile {
  Hwnd txHwd = 0;
  std::int32_t ID = 0;
  std::string QQ = "0";
  std::string RevFile;
  // The name as the chat window lists it, blanks kept: the name QQ gives
  // the file when it saves into a folder chosen in its folder dialog.
  std::string OfferedName;
  // How many new offers of the same name the chat window lists above this
  // one: tells apart offers of one name across scans.
  int SameNameIndex = 0;
  std::string Action;
  // Set once at registration: a new offer is saved through a dialog, a
  // resumed transfer only needs its "继续接收" clicked.
  enum class Kind { Save, Resume };
  Kind OfferKind = Kind::Save;
  bool resumed() const { return OfferKind == Kind::Resume; }
  Point ActPoint;
  bool isFile = false;
  std::string Nick;
  std::string SavePath;
  std::string SaveFile;
  Hwnd SaveHandle = 0;
  Hwnd EditHandle = 0;
  std::int32_t State = 0;
};

// The view of a WM_APPMSG that its handler gets.
struct TFormMsg {
  std::uint32_t Msg = 0;
  std::uint16_t wParam = 0;
  std::int32_t lParam = 0;
};

}  // namespace fetchora::core
