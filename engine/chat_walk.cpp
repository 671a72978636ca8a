#include "engine/chat_walk.h"

#include <stdexcept>

#include "core/acc_text.h"
#include "core/text.h"
#include "core/window_snapshot.h"
#include "engine/acc_child.h"
#include "platform/codes.h"

namespace fetchora::engine {

using namespace platform;
using core::Contains;

namespace {

constexpr std::int32_t kRoleListItem = acc::kRoleListItem;
constexpr std::int32_t kRolePageTab = acc::kRolePageTab;
constexpr std::int32_t kRoleStaticText = acc::kRoleStaticText;
constexpr std::int32_t kRolePushButton = acc::kRolePushButton;
constexpr const char* kSaveAllName = "全部另存为";

bool IsStopMarker(const std::string& name) {
  return name == "AllianceName" || Contains(name, "创建于 2") || Contains(name, "QQ FIND");
}

// The text after the last dot, empty without a dot.
std::string ExtensionOf(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

}  // namespace

struct ChatWalk::Level {
  const core::TWinInfo& doHwd;
  std::shared_ptr<IAccObject> parent;
  std::shared_ptr<IAccEnum> items;
  int levl;
  int iRole;
  std::string fName;
  std::string offeredName;
  bool descend = true;   // the verdict the last named child left
  std::string lastName;  // for the diagnostics of an unreadable child
};

struct ChatWalk::Child : AccChild {
  std::string name;
  std::string untrimmedName;
  std::string roleText;
  std::int32_t role = 0;
};

ChatWalk::ChatWalk(core::Runtime& rt, const core::TGlobalConfig& GCF, ScanState& scan,
                   OfferRegistrar addRevArray)
    : rt_(rt), GCF_(GCF), scan_(scan), addRevArray_(std::move(addRevArray)) {}

void ChatWalk::GetChildTree(const core::TWinInfo& doHwd, const std::shared_ptr<IAccObject>& IAccParent,
                            const AccVariant& /*varAcc*/, int levl, int iRole, std::string fName,
                            std::string offeredName) {
  if (!IAccParent) throw AccCallError("GetChildTree: no object", hr::kFail);
  Level level{doHwd, IAccParent,       IAccParent->enumerator(), levl,
              iRole, std::move(fName), std::move(offeredName),   true,
              {}};
  if (level.items) level.items->reset();
  std::int32_t count = 0;
  const HResult h = IAccParent->childCount(count);
  if (!hr::succeeded(h)) throw AccCallError("get_accChildCount", h);
  if (levl == 1) logChildCount(count);
  for (std::int32_t position = 1; position <= count; ++position) {
    if (!visitChild(level, position)) break;
  }
}

void ChatWalk::log(const std::string& text, int channel) {
  if (!quiet_) core::AddLog(rt_, text, channel);
}

void ChatWalk::logChildCount(std::int32_t count) {
  log("  RevFile:GetChildTree NUM :" + std::to_string(count), 0);
  if (count != 0 || quiet_) return;
  // An empty client object says nothing about the window: it never goes on
  // the no-offer list.
  core::CheckAccVersion(rt_);
  scan_.HasFile = true;
}

bool ChatWalk::visitChild(Level& level, std::int32_t position) {
  Child child;
  try {
    static_cast<AccChild&>(child) = ResolveAccChild(level.parent, level.items.get(), position);
    child.untrimmedName = core::GetAccNameText(rt_.os.accessibility(), child.obj, child.id);
    child.name = core::Trim(child.untrimmedName);
    level.lastName = child.name;
  } catch (const std::exception&) {
    log("    GetChildTree Error NameStr :" + level.lastName, 0);
    return true;
  }
  const bool named = !child.name.empty() && child.name != core::kAccNoValue;
  if (named) {
    try {
      const AccRole role = ReadAccRole(rt_.os.accessibility(), child);
      child.roleText = role.text;
      child.role = role.number;
    } catch (const std::exception&) {
      log("    GetChildTree Error iNull", 0);
      return true;
    }
    if (!classify(level, child)) return false;
    if (saveAllButton_ && child.name == kSaveAllName) saveAllButton_(child.obj, child.id);
    if (level.descend && !testOffer(level, child)) return false;
  }
  if (child.isObject && scan_.iMsgBox && level.descend) {
    GetChildTree(level.doHwd, child.obj, child.id, level.levl + 1, level.iRole, level.fName,
                 level.offeredName);
  }
  return true;
}

// Sets the file-panel flag, the level's verdict and the stop marker for a
// named child; false when the level ends at it.
bool ChatWalk::classify(Level& level, Child& child) {
  const std::string& name = child.name;
  if (!scan_.HasFile) {
    scan_.HasFile = child.role == kRolePageTab && (Contains(name, "传送文件") || Contains(name, "消息记录"));
  }
  bool& descend = level.descend;
  descend = true;
  if (descend && name == "消息记录" && child.role == kRolePageTab) descend = false;
  if (descend && name == "MsgView") descend = false;
  if (descend && Contains(name, "搜索") && child.role != kRoleListItem) descend = false;
  if (descend && child.roleText == "链接") descend = false;
  scan_.iMsgBox = !IsStopMarker(name);
  if (!descend && !scan_.iMsgBox) {
    log(name + "   -  " + child.roleText + "   -   " + std::to_string(child.role), 2);
  }
  return scan_.iMsgBox;
}

// A list item becomes the level's current offer; its action registers it.
// False when the level ends at the registered action.
bool ChatWalk::testOffer(Level& level, const Child& child) {
  try {
    if (child.role == kRoleListItem) {
      level.iRole = kRoleListItem;
      level.fName = child.name;
      level.offeredName = child.untrimmedName;
      if (!acceptsExtension(child.name)) level.iRole = 0;
      noteListItem(level, level.iRole == kRoleListItem);
    }
    if (child.role == kRolePushButton || child.role == kRoleStaticText) noteAction(level, child);
    if (level.iRole == kRoleListItem && (child.role == kRolePushButton || child.role == kRoleStaticText)) {
      if (child.name == "另存为" || child.name == "继续接收") {
        const int isXuchuan = child.name == "继续接收" ? 1 : 0;
        const std::size_t before = scan_.WtFile.size();
        addRevArray_(level.doHwd, child.obj, child.id, level.fName, child.name, isXuchuan);
        // QQ names the file itself when it is saved into a chosen folder.
        if (scan_.WtFile.size() > before) scan_.WtFile.back().OfferedName = level.offeredName;
        return false;
      }
      if (child.name == "取消") level.descend = false;
    }
  } catch (const std::exception& e) {
    // The error's own text: the thread's last system error says nothing
    // about a statement the database refused.
    log(std::string("GetChildTree Error iGetNext 可能数据库访问错误:") + e.what(), 0);
  }
  return true;
}

// The parent of a list item is QQ's transfer list: where it sits tells
// which offers can be clicked now.
void ChatWalk::noteListItem(const Level& level, bool accepted) {
  itemRefused_ = !accepted;
  list_.reset();
  if (!seenAction_) return;
  AccLocation at;
  if (hr::succeeded(level.parent->location(AccVariant::integer(acc::kChildIdSelf), at)))
    list_ = Rect{at.left, at.top, at.left + at.width, at.top + at.height};
}

// Every offer QQ lists is counted, refused ones too; a listing walk hears
// of every action under a list item.
void ChatWalk::noteAction(const Level& level, const Child& child) {
  const bool accepted = level.iRole == kRoleListItem;
  if (!accepted && !itemRefused_) return;
  const bool offer = child.name == "另存为" || child.name == "继续接收";
  if (offer) ++scan_.Listed;
  if (seenAction_ && (offer || child.name == "取消")) {
    seenAction_({level.fName, child.name, child.obj, child.id, accepted, list_});
  }
}

bool ChatWalk::acceptsExtension(const std::string& name) {
  if (!GCF_.iAllowExt || GCF_.AllowExt.empty()) return true;
  const std::string ext = ExtensionOf(name);
  if (core::InArray(GCF_.AllowExt, ext)) return true;
  log("  " + ext + "不在可接受后缀列!", 2);
  return false;
}

}  // namespace fetchora::engine
