/*
 * Builds the rows from which the main window is made, with one builder function for each part of
 * the window. buildTable joins their results into one vector, and MainFormControls hands that
 * vector out by reference. Form's constructor walks it from front to back, so the order of the
 * rows is a rule: the form stands first, and a parent comes before its children. Names link the
 * rows, through the parent, the action and the page control's entries, and they are also the keys
 * of Form::find and Form::control. A renamed row therefore needs the other mentions of its name
 * changed with it.
 */
#include "shell/control_table.h"

#include <array>
#include <string>
#include <string_view>

#include "core/naming_tokens.h"

// Rows name only what differs from a control's defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace fetchora::shell {

namespace {

using K = ControlKind;

constexpr Rgb kWhite = MakeRgb(255, 255, 255);
constexpr Rgb kRed = MakeRgb(255, 0, 0);
constexpr Rgb kBlue = MakeRgb(0, 0, 255);
constexpr const char* kSong = "宋体";
// Carried by the labels and links of the about page, the day's counter with its heading, and the
// log memo. The only other tags set in this table are 0, 1 and 2, on the three message memos.
constexpr int kDisplayOnly = kDisplayOnlyTag;

const char* const kBusyHint = "如果需要进行设置，请先【停止自动接收】后进行操作！！";

template <std::size_t N>
std::vector<std::string> entries(const std::array<std::string_view, N>& list) {
  // The range constructor builds a std::string explicitly from each view, which is needed because
  // a string_view does not convert to a string by itself. The row then owns its entries instead of
  // pointing into the array.
  return {list.begin(), list.end()};
}

// The menu row precedes its items because Form::add throws for a parent it has not met yet.
// TrayPlan names ActPlan, the action that BtnPlan in the top panel uses too. The row of that
// action comes only at the end of the table, which Form::add accepts because it looks up the
// parent and not the action. The web items keep their address in the hint and name no action, so
// Form::userClick does no more than raise Click on them.
std::vector<ControlSpec> trayMenu() {
  return {
      {.kind = K::PopupMenu, .name = "TrayMenu", .parent = kMainFormName},
      {.kind = K::MenuItem,
       .name = "TrayWebSite",
       .parent = "TrayMenu",
       .caption = "Morvane软件官网",
       .hint = "http://www.morvane.com/"},
      {.kind = K::MenuItem,
       .name = "TrayProduct1",
       .parent = "TrayMenu",
       .caption = "Morvane批量改名",
       .hint = "http://www.morvane.com/rename/"},
      {.kind = K::MenuItem,
       .name = "TrayProduct2",
       .parent = "TrayMenu",
       .caption = "Morvane文件备份",
       .hint = "http://www.morvane.com/backup/"},
      {.kind = K::MenuItem,
       .name = "TrayProduct3",
       .parent = "TrayMenu",
       .caption = "Morvane定时关机",
       .hint = "http://www.morvane.com/shutdown/"},
      {.kind = K::MenuItem, .name = "TraySeparator", .parent = "TrayMenu", .caption = "-"},
      {.kind = K::MenuItem,
       .name = "TrayPlan",
       .parent = "TrayMenu",
       .caption = "开始自动接收",
       .action = "ActPlan"},
      {.kind = K::MenuItem, .name = "TrayShowHide", .parent = "TrayMenu", .caption = "显示/隐藏"},
      {.kind = K::MenuItem, .name = "TrayExit", .parent = "TrayMenu", .caption = "退出", .hint = "退出软件"},
  };
}

// Designated initialisers must follow the order in which ControlSpec declares its fields, or the
// row does not compile; a new field in a row has to go in at its place. Bounds are left, top,
// width and height within the parent. EdtShutWeek at 26, 24 inside the group at 10, 118 therefore
// lies at 36, 142 on the tab.
std::vector<ControlSpec> settingsTab() {
  // Serves as the sheet's own name and as the parent of the rows placed directly on it, so the two
  // stay equal. The controls of the shutdown group name ckAutoShutDown as their parent instead,
  // and for that reason the group's row must stay ahead of theirs.
  const std::string tab = "TabSoftSetting";
  // EdtShutTime is given in seconds since midnight: 15 * 3600 + 38 * 60 = 56280, which is
  // 15:38:00. The group starts clear and its children start disabled; giving it a tick here means
  // enabling the children here as well, or the first state shown contradicts itself. EdtLeaveTime
  // takes two characters, so 99 is the largest number that can be typed there.
  return {
      {.kind = K::TabSheet, .name = tab, .parent = "CtrlPage", .caption = "软件设置", .hint = kBusyHint},
      {.kind = K::CheckBox,
       .name = "ckAutoRun",
       .parent = tab,
       .caption = "开机自动启动",
       .hint = "勾选后，如将加入开启启动\r\n电脑启动后，软件会自动启动起来",
       .bounds = {16, 10, 200, 17}},
      {.kind = K::CheckBox,
       .name = "ckAutoStart",
       .parent = tab,
       .caption = "软件打开后自动开始接收",
       .hint = "软件打开后自动开始接收文件",
       .bounds = {230, 10, 220, 17}},
      {.kind = K::Label,
       .name = "LblCkFileTime",
       .parent = tab,
       .caption = "每隔",
       .bounds = {16, 38, 30, 13}},
      {.kind = K::ComboBox,
       .name = "EdtCkFileTime",
       .parent = tab,
       .text = "6",
       .hint = "检测ＱＱ有需要接收文件的间隔时间\r\n建议设置在５秒以上",
       .items = {"3", "5", "6", "8", "10", "30", "60", "100"},
       .bounds = {48, 34, 50, 21}},
      {.kind = K::Label,
       .name = "LblCkFileTimeUnit",
       .parent = tab,
       .caption = "秒检测一次QQ是否有文件需要接收",
       .bounds = {104, 38, 220, 13}},
      {.kind = K::CheckGroup,
       .name = "ckAutoShutDown",
       .parent = tab,
       .caption = "无人值守自动关机 (请在必要时勾上)",
       .hint = "勾选后，并开启自动接收文件，此项才有效",
       .bounds = {10, 118, 616, 60},
       .anchors = {.Top = false, .Right = true, .Bottom = true}},
      // The group's children follow its tick: disabled while it is clear.
      {.kind = K::Label,
       .name = "LblShutWeek",
       .parent = "ckAutoShutDown",
       .caption = "在",
       .enabled = false,
       .bounds = {10, 28, 14, 13}},
      {.kind = K::ComboBox,
       .name = "EdtShutWeek",
       .parent = "ckAutoShutDown",
       .text = "每天",
       .items = {"每天", "星期天", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"},
       .enabled = false,
       .bounds = {26, 24, 80, 21}},
      {.kind = K::TimePicker,
       .name = "EdtShutTime",
       .parent = "ckAutoShutDown",
       .enabled = false,
       .timeOfDay = 15 * 3600 + 38 * 60,
       .bounds = {110, 24, 80, 21}},
      {.kind = K::Label,
       .name = "LblShutTime",
       .parent = "ckAutoShutDown",
       .caption = "以后如果没有文件接收时自动关机  关机提醒延时 ",
       .enabled = false,
       .bounds = {196, 28, 300, 13}},
      {.kind = K::ComboBox,
       .name = "EdtShutDelay",
       .parent = "ckAutoShutDown",
       .text = "30",
       .items = {"30", "60", "120", "180"},
       .enabled = false,
       .bounds = {500, 24, 60, 21}},
      {.kind = K::Label,
       .name = "LblShutDelay",
       .parent = "ckAutoShutDown",
       .caption = "秒 ",
       .enabled = false,
       .bounds = {566, 28, 20, 13}},
      {.kind = K::CheckBox,
       .name = "ckStartMin",
       .parent = tab,
       .caption = "开始后最小化",
       .hint = "勾选后，点击”开始自动接收“按钮后\r\n软件自动缩小到右下角－》任务栏菜单里面，在ＱＱ边上\r\n"
               "ＷＩＮ７以上系统可能会出现在右下角任务栏隐藏区域",
       .bounds = {16, 64, 200, 17}},
      {.kind = K::Label,
       .name = "LblFinishFile",
       .parent = tab,
       .caption = "文件接收完成后",
       .bounds = {230, 66, 90, 13}},
      {.kind = K::ComboBox,
       .name = "CkFinishFile",
       .parent = tab,
       .text = "无操作",
       .hint = "文件接收完成后将自动进行操作\r\n必须关闭合并窗口 ，不然将可能无法关闭窗口",
       .items = {"无操作", "最小化窗口", "关闭窗口"},
       .bounds = {322, 62, 100, 21}},
      {.kind = K::CheckBox,
       .name = "ckLeave",
       .parent = tab,
       .caption = "离开电脑",
       .hint = "勾选后，如果鼠标键盘在指定时间内无动作，将自动开启自动接收文件",
       .bounds = {16, 92, 80, 17}},
      // The designer's text; the settings load puts the stored minutes here.
      {.kind = K::PlainEdit,
       .name = "EdtLeaveTime",
       .parent = tab,
       .text = "6",
       .maxLength = 2,
       .bounds = {98, 90, 24, 21},
       .font = {.Name = "Tahoma", .SizePx = 15, .Color = kBlue}},
      {.kind = K::Label,
       .name = "LblLeaveTime",
       .parent = tab,
       .caption = "分钟后，开始自动接收好友文件",
       .bounds = {126, 94, 200, 13}},
      {.kind = K::Image,
       .name = "ImgPromo",
       .parent = tab,
       .hint = "Morvane软件",
       .bounds = {543, 10, 85, 72},
       .anchors = {.Left = false, .Right = true}},
  };
}

// Three pairs of a check box and a memo, set 50 pixels apart: the boxes at 36, 86 and 136, the
// memos at 25, 75 and 125. The memos' tags 0, 1 and 2 follow the same order. A memo's starting
// state has to match its box: CkStart is ticked and its memo enabled, while the other two boxes
// are clear and their memos disabled. The words in angle brackets are plain text as far as this
// table goes.
std::vector<ControlSpec> messagesTab() {
  const std::string tab = "TabMsg";
  return {
      {.kind = K::TabSheet, .name = tab, .parent = "CtrlPage", .caption = "回复与提醒"},
      {.kind = K::CheckBox,
       .name = "CkStart",
       .parent = tab,
       .caption = "开始接收消息",
       .hint = "开始接收文件后，在接收文件开始时，将发送右侧文字给对方",
       .checked = true,
       .bounds = {16, 36, 110, 17}},
      {.kind = K::Memo,
       .name = "EdtSatrtMsg",
       .parent = tab,
       .tag = 0,
       .text = "您好，现在是Fetchora，请在文件名上标明规格要求\r\n如有接收失败或中断，请重新发送！\r\n"
               "接收文件开始:<文件名>",
       .bounds = {140, 25, 476, 36},
       .anchors = {.Right = true}},
      {.kind = K::CheckBox,
       .name = "ckEnd",
       .parent = tab,
       .caption = "接收完成消息",
       .bounds = {16, 86, 110, 17}},
      {.kind = K::Memo,
       .name = "EdtEndMsg",
       .parent = tab,
       .tag = 1,
       .text = "成功接收（<数量>）文件(文件夹):\r\n<文件名>",
       .enabled = false,
       .bounds = {140, 75, 476, 36},
       .anchors = {.Right = true}},
      {.kind = K::CheckBox,
       .name = "ckFail",
       .parent = tab,
       .caption = "接收失败消息",
       .bounds = {16, 136, 110, 17}},
      {.kind = K::Memo,
       .name = "EdtFailMsg",
       .parent = tab,
       .tag = 2,
       .text = "接收文件失败:\r\n<文件名>",
       .enabled = false,
       .bounds = {140, 125, 476, 36},
       .anchors = {.Right = true}},
  };
}

// Each limit is a check box with a field that starts disabled because the box starts clear. The
// formats differ: EdtEnableExt is one line parted by ASCII commas, while the two memos take one
// entry per line. EdtBlockQQ ends at 16 + 108 = 124 and is not anchored on the right, so it keeps
// its width, and the 16 pixels before EdtBlockNick at 140 stay free when that memo widens with the
// window.
std::vector<ControlSpec> limitsTab() {
  const std::string tab = "TabLimitRev";
  return {
      {.kind = K::TabSheet, .name = tab, .parent = "CtrlPage", .caption = "接收限制"},
      {.kind = K::CheckBox,
       .name = "ckEnableExt",
       .parent = tab,
       .caption = "仅接收文件类型",
       .hint = "勾选后，将只会接受相应后缀名类型的文件",
       .bounds = {16, 12, 110, 17}},
      {.kind = K::Edit,
       .name = "EdtEnableExt",
       .parent = tab,
       .text = "rar,zip,jpg,png,jpeg,bmp,cdr,psd,tif,ai,txt,xls,xlsx,docx,doc,rtf,ppt",
       .hint = "勾选后，将只会接受相应后缀名类型的文件，每个类型以英文逗号隔开",
       .enabled = false,
       .bounds = {130, 10, 490, 21},
       .anchors = {.Right = true}},
      {.kind = K::CheckBox,
       .name = "ckBlockNick",
       .parent = tab,
       .caption = "好友黑名单（昵称或备注）",
       .hint = "勾选后，如果QQ好友窗口名字和下面哪行一样，将不会接收该好友的文件",
       .bounds = {140, 40, 200, 17}},
      {.kind = K::Memo,
       .name = "EdtBlockNick",
       .parent = tab,
       .hint = "每行填写一个 ，以QQ好友聊天窗口名称为准",
       .enabled = false,
       .bounds = {140, 60, 465, 124},
       .anchors = {.Right = true, .Bottom = true}},
      {.kind = K::CheckBox,
       .name = "ckBlockQQ",
       .parent = tab,
       .caption = "接收方号码限制",
       .hint = "勾选后，将不会接收那个登录QQ好友发来的文件\r\n注意：是本电脑上登录的QQ号码",
       .bounds = {16, 40, 110, 17}},
      {.kind = K::Memo,
       .name = "EdtBlockQQ",
       .parent = tab,
       .hint = "每行填写一个 ，是自己已经登录的QQ号码，不是好友的QQ\r\n注意：是本电脑上登录的QQ号码",
       .enabled = false,
       .bounds = {16, 60, 108, 124},
       .anchors = {.Bottom = true}},
  };
}

// The rows form a chain, from sheet to grid to menu to menu items, and each step needs the one
// before it to exist already. Being read-only, the grid is for viewing; the two commands on the
// records sit in its menu. Its size of 636 by 184 is the page control's 644 by 213 less the frame
// and the strip of tabs, so the two sizes should change together.
std::vector<ControlSpec> recordsTab() {
  return {
      {.kind = K::TabSheet, .name = "TabRecords", .parent = "CtrlPage", .caption = "接收记录"},
      {.kind = K::Grid,
       .name = "DBGridEh1",
       .parent = "TabRecords",
       .readOnly = true,
       .bounds = {0, 0, 636, 184},
       .anchors = {.Right = true, .Bottom = true}},
      {.kind = K::PopupMenu, .name = "GridMenu", .parent = "DBGridEh1"},
      {.kind = K::MenuItem, .name = "BtnClearDB", .parent = "GridMenu", .caption = "清空记录"},
      {.kind = K::MenuItem, .name = "BtnExportGrid", .parent = "GridMenu", .caption = "导出表格"},
  };
}

// Apart from the sheet, all rows here carry the display-only tag. In the link rows the caption is
// what the user reads and the text is the address, so a changed address has to be entered in the
// text; for LinkSite the caption shows it too.
std::vector<ControlSpec> aboutTab() {
  const std::string tab = "TabAboutUs";
  // The %s in AboutVer's caption is still a format mark at this point, because the table stores it
  // unfilled. AboutSetupPath begins with five full-width spaces, as wide as the five full-width
  // characters that open AboutSetup above it, so the second line starts under the advice and not
  // under its heading. A reworded heading needs a matching number of spaces.
  return {
      {.kind = K::TabSheet, .name = tab, .parent = "CtrlPage", .caption = "关于"},
      {.kind = K::Label,
       .name = "AboutVer",
       .parent = tab,
       .tag = kDisplayOnly,
       .caption = "Fetchora 版本 v%s",
       .bounds = {16, 8, 300, 19},
       .font = {.Name = kSong, .SizePx = 19, .Bold = true}},
      {.kind = K::Label,
       .name = "AboutText",
       .parent = tab,
       .tag = kDisplayOnly,
       .caption =
           "    本软件是由【Morvane软件】基于腾讯ＱＱ开发的第三方辅助软件,可自动接收QQ好友发来的文件并能\r\n"
           "同时接收不同好友传来的多个文件。对每天需要通过ＱＱ接收大量文件的用户或不确定好友何时传文件\r\n"
           "过来的朋友带来极大的方便！使用本软件将为您节约了大量的等待时间和提高工作效率，开启接收后软\r\n"
           "件将自动按照您设置的接收规则，自动将好友发来的文件归类。",
       .bounds = {16, 34, 610, 56},
       .anchors = {.Right = true}},
      {.kind = K::Label,
       .name = "AboutSetup",
       .parent = tab,
       .tag = kDisplayOnly,
       .caption = "基本设置：在QQ设置里面，将“合并会话窗口”勾去掉，“允许来消息窗口自动弹出”勾选上。",
       .bounds = {16, 96, 610, 13},
       .font = {.Color = kRed}},
      {.kind = K::Label,
       .name = "AboutSetupPath",
       .parent = tab,
       .tag = kDisplayOnly,
       .caption = "\u3000\u3000\u3000\u3000\u3000设置文件“储存目录”和储存子“目录格式”，点击“开始自动接收”,"
                  "开始自动接收文件。",
       .bounds = {16, 112, 610, 13},
       .font = {.Color = kRed}},
      {.kind = K::Label,
       .name = "AboutQQVersion",
       .parent = tab,
       .tag = kDisplayOnly,
       .caption = "适用的QQ版本：QQ6.0 至 QQ7.5 其他版本有待验证",
       .bounds = {16, 132, 400, 13}},
      {.kind = K::Label,
       .name = "AboutMore",
       .parent = tab,
       .tag = kDisplayOnly,
       .caption = "了解更多信息请访问：",
       .bounds = {16, 156, 130, 13}},
      {.kind = K::Link,
       .name = "LinkSite",
       .parent = tab,
       .tag = kDisplayOnly,
       .caption = "www.morvane.com",
       .text = "http://www.morvane.com/",
       .bounds = {146, 156, 110, 13}},
      {.kind = K::Link,
       .name = "LinkUsage",
       .parent = tab,
       .tag = kDisplayOnly,
       .caption = "使用设置方法",
       .text = "http://www.morvane.com/fetchora/help.html",
       .bounds = {270, 156, 90, 13}},
      {.kind = K::Link,
       .name = "LinkGroup",
       .parent = tab,
       .tag = kDisplayOnly,
       .caption = "用户QQ群",
       .text = "http://www.morvane.com/fetchora/group.html",
       .bounds = {374, 156, 90, 13}},
  };
}

// The path and the two lists end at 80 + 300 = 380 and are anchored left and right, so they
// stretch with the panel. The button at 392 and the counter at 540 drop the left anchor and move
// with the right edge instead. In a panel 100 pixels wider the fields would end at 480 and the
// button would start at 492, which keeps the gap of 12.
std::vector<ControlSpec> topPanel() {
  const std::string top = "TopPanel";
  // The entries of both lists come from the core arrays, so the choices offered here cannot differ
  // from them. itemIndex counts from 0: GlobalStyle starts on the second folder style and
  // GlobalFile on the first rule, so a reordered array changes these defaults without any edit
  // here.
  return {
      {.kind = K::Panel,
       .name = top,
       .parent = kMainFormName,
       .bounds = {0, 0, 644, 114},
       .anchors = {.Right = true},
       .color = kWhite},
      {.kind = K::Label,
       .name = "LblGlobalPath",
       .parent = top,
       .caption = "储存目录：",
       .bounds = {10, 14, 70, 13}},
      {.kind = K::FolderEdit,
       .name = "GlobalPath",
       .parent = top,
       .text = "D:\\Filexxx\\",
       .hint = "接收文件储存的总目录",
       .bounds = {80, 10, 300, 21},
       .anchors = {.Right = true}},
      {.kind = K::Label,
       .name = "LblGlobalStyle",
       .parent = top,
       .caption = "目录格式：",
       .bounds = {10, 46, 70, 13}},
      {.kind = K::ComboBox,
       .name = "GlobalStyle",
       .parent = top,
       .hint = "软件自动在总目录”储存目录“下面新建子目录，以便归类",
       .items = entries(core::kFolderStyles),
       .itemIndex = 1,
       .bounds = {80, 42, 300, 21},
       .anchors = {.Right = true}},
      {.kind = K::Label,
       .name = "LblGlobalFile",
       .parent = top,
       .caption = "文件名：",
       .bounds = {10, 78, 70, 13}},
      {.kind = K::ComboBox,
       .name = "GlobalFile",
       .parent = top,
       .hint = "接收文件后文件名自动按此规则重命名",
       .items = entries(core::kFileNameRules),
       .itemIndex = 0,
       .bounds = {80, 74, 300, 21},
       .anchors = {.Right = true}},
      {.kind = K::Button,
       .name = "BtnPlan",
       .parent = top,
       .caption = "开始自动接收",
       .hint = "开始接收后，如果有QQ发文件来\r\n软件将为您自动接收，并按左侧规则储存文件\r\n"
               "技术支持：www.morvane.com",
       .action = "ActPlan",
       .bounds = {392, 14, 137, 86},
       .anchors = {.Left = false, .Right = true},
       .font = {.Name = kSong, .SizePx = 15, .Color = kRed, .Bold = true},
       .imageIndex = 0},
      {.kind = K::Label,
       .name = "LblRevNum",
       .parent = top,
       .tag = kDisplayOnly,
       .caption = "今日接收数量",
       .bounds = {540, 14, 96, 13},
       .anchors = {.Left = false, .Right = true}},
      {.kind = K::Label,
       .name = "RevNum",
       .parent = top,
       .tag = kDisplayOnly,
       .caption = "0",
       .hint = "今日成功接收文件数量",
       .bounds = {540, 36, 96, 48},
       .anchors = {.Left = false, .Right = true},
       .font = {.Name = kSong, .SizePx = 35, .Color = kBlue, .Bold = true}},
  };
}

// The browser and the log memo fill the same rectangle, so one covers the other, and nothing in
// these rows decides which is seen. The panel gives up its top anchor, so it keeps its height of
// 50 and stays at the bottom while the page control above takes up the growth.
std::vector<ControlSpec> bottomStrip() {
  return {
      {.kind = K::Panel,
       .name = "BottomPanel",
       .parent = kMainFormName,
       .bounds = {0, 335, 644, 50},
       .anchors = {.Top = false, .Right = true, .Bottom = true}},
      {.kind = K::Browser,
       .name = "MvWebBrowser",
       .parent = "BottomPanel",
       .bounds = {0, 0, 644, 50},
       .anchors = {.Right = true, .Bottom = true}},
      {.kind = K::Memo,
       .name = "EdtLog",
       .parent = "BottomPanel",
       .tag = kDisplayOnly,
       .bounds = {0, 0, 644, 50},
       .anchors = {.Right = true, .Bottom = true}},
  };
}

// Actions have no bounds, since they are commands and not visible parts. Their only parent is the
// form, so they can stand last in the table. ActPlan's caption repeats the one on TrayPlan and
// BtnPlan, and a new wording has to go into all three rows.
std::vector<ControlSpec> actions() {
  return {
      {.kind = K::Action, .name = "ActPlan", .parent = kMainFormName, .caption = "开始自动接收"},
      {.kind = K::Action, .name = "ActRefresh", .parent = kMainFormName, .caption = "刷新接收数据"},
      {.kind = K::Action,
       .name = "ShowLog",
       .parent = kMainFormName,
       .caption = "ShowLog",
       .shortcut = "Shift+F9"},
  };
}

// Takes the rows by value so that a builder's temporary result is moved in, and its strings with
// it, without a copy.
void append(std::vector<ControlSpec>& to, std::vector<ControlSpec> rows) {
  for (ControlSpec& row : rows) to.push_back(std::move(row));
}

// The form's row must be the first, or Form's constructor throws. After it, a part may move only
// as long as its parent still comes earlier.
std::vector<ControlSpec> buildTable() {
  std::vector<ControlSpec> table = {
      {.kind = K::Form,
       .name = kMainFormName,
       .caption = "Fetchora",
       .bounds = {0, 0, 650, 420},
       .font = {.Name = kSong, .SizePx = 13},
       .color = kWhite},
  };
  // The tray base form's parts come first, then the window's own.
  append(table, trayMenu());
  // Must come before the five tab builders, whose sheets name CtrlPage as their parent. The
  // entries are the names of those sheets, and Form::showPage finds a page by comparing them, so a
  // sheet left out of this list could not be made active by a click. Index 0 opens the window on
  // TabSoftSetting.
  table.push_back({.kind = K::PageControl,
                   .name = "CtrlPage",
                   .parent = kMainFormName,
                   .items = {"TabSoftSetting", "TabMsg", "TabLimitRev", "TabRecords", "TabAboutUs"},
                   .itemIndex = 0,
                   .bounds = {0, 122, 644, 213},
                   .anchors = {.Right = true, .Bottom = true}});
  append(table, settingsTab());
  append(table, messagesTab());
  append(table, limitsTab());
  append(table, recordsTab());
  append(table, aboutTab());
  append(table, topPanel());
  append(table, bottomStrip());
  append(table, actions());
  return table;
}

}  // namespace

// The table is built on the first call and lives until the program ends, so references to its rows
// stay valid. C++ makes the initialisation of a local static safe against simultaneous first
// calls.
const std::vector<ControlSpec>& MainFormControls() {
  static const std::vector<ControlSpec> table = buildTable();
  return table;
}

}  // namespace fetchora::shell
