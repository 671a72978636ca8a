#include "engine/dialog_controls.h"

#include "core/text.h"
#include "engine/dialog_input.h"

namespace fetchora::engine {

using namespace platform;
using core::AddLog;
using core::Contains;

namespace {

constexpr std::size_t kControlTextUnits = 256;
constexpr std::int32_t kBetweenSendAndPost = 100;

bool IsPathClass(const std::string& cls) {
  return cls == "ComboBox" || cls == "Edit";
}

bool IsConfirmButton(const std::string& cls, const std::string& text) {
  return cls == "Button" && (Contains(text, "保存") || Contains(text, "确定"));
}

// Position of the extension's dot in the last path element, npos if none.
std::size_t ExtensionDot(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  const std::size_t slash = name.find_last_of("\\/:");
  if (dot == std::string::npos || (slash != std::string::npos && slash > dot)) return std::string::npos;
  return dot;
}

// The text goes in by a sent WM_SETTEXT and once more by a posted one.
void SetPathText(core::Runtime& rt, Hwnd control, const std::string& path) {
  IWindows& w = rt.os.windows();
  w.sendSetText(control, path);
  core::Delay(rt, kBetweenSendAndPost);
  w.postSetText(control, path);
}

// Enter once both the path box and the button are known; false when the
// post went and the enumeration should stop.
bool ConfirmWhenReady(core::Runtime& rt, core::TSaveFile& TSv, bool log) {
  if (TSv.EditHandle == 0 || TSv.SaveHandle == 0) return true;
  if (log) AddLog(rt, "  SaveFile.Send_vkEnter::" + TSv.Nick, 1);
  return !Send_vkEnter(rt, TSv.SaveHandle);
}

}  // namespace

std::string ControlText(core::Runtime& rt, Hwnd control) {
  IWindows& w = rt.os.windows();
  std::string text = w.windowText(control, 259);
  if (text.empty()) text = w.sendGetText(control, 259);
  return core::TruncateUtf16(text, kControlTextUnits);
}

bool IsPathBox(const std::string& text, const core::TSaveFile& offer) {
  if (!offer.isFile) return true;
  if (ExtensionDot(offer.RevFile) == std::string::npos) return true;
  const std::size_t dot = ExtensionDot(text);
  // The offered name was read trimmed; the box shows it as QQ lists it.
  const std::string stem = core::Trim(dot == std::string::npos ? text : text.substr(0, dot));
  return !stem.empty() && Contains(offer.RevFile, stem);
}

NameProposal ProposalOf(const std::string& className, const std::string& text, const core::TSaveFile& offer) {
  if (!IsPathClass(className)) return NameProposal::None;
  const std::string name = core::LowerAscii(core::Trim(text));
  if (name.empty() || name.find_first_of("\\/:") != std::string::npos || Contains(name, "(*."))
    return NameProposal::None;
  const std::string offered = core::LowerAscii(core::Trim(offer.RevFile));
  if (name == offered) return NameProposal::Ours;
  // With known extensions hidden the box shows the name without its
  // extension.
  const std::size_t dot = ExtensionDot(offered);
  if (dot != std::string::npos && name == core::Trim(offered.substr(0, dot))) return NameProposal::Ours;
  return NameProposal::Other;
}

bool EnumSaveDialogChild(core::Runtime& rt, Hwnd control, core::TSaveFile& TSv) {
  const std::string cls = rt.os.windows().className(control, 259);
  const std::string text = ControlText(rt, control);
  if (IsPathClass(cls) && IsPathBox(text, TSv)) {
    AddLog(rt, "ClassName:" + cls + "  Text:" + text, 1);
    if (!TSv.SaveFile.empty()) SetPathText(rt, control, TSv.SaveFile);
    TSv.EditHandle = control;
  }
  if (IsConfirmButton(cls, text)) TSv.SaveHandle = control;
  return ConfirmWhenReady(rt, TSv, true);
}

bool EnumAllFolderDialogChild(core::Runtime& rt, Hwnd control, core::TSaveFile& TSv) {
  const std::string cls = rt.os.windows().className(control, 259);
  const std::string text = ControlText(rt, control);
  if (IsPathClass(cls)) {
    if (!TSv.SaveFile.empty()) SetPathText(rt, control, TSv.SavePath);
    TSv.EditHandle = control;
  }
  if (IsConfirmButton(cls, text)) TSv.SaveHandle = control;
  return ConfirmWhenReady(rt, TSv, false);
}

}  // namespace fetchora::engine
