// The main window's real controls: created from the form's declarative
// table, kept in step with every change the logic makes, and turning what
// the user does into the form's user* calls. The main window and every
// container are subclassed so that their children's notifications reach
// the view; the platform's window procedure keeps the program's messages.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <unordered_map>

#include "app/win32/view/balloon_hints.h"
#include "app/win32/view/font_cache.h"
#include "app/win32/view/view_item.h"
#include "shell/form_layout.h"
#include "shell/main_window.h"

namespace fetchora::win32::view {

class RecordsGrid;
class LogWindow;

class MainFormView : public shell::IFormView {
 public:
  explicit MainFormView(shell::TFetchora& main);
  ~MainFormView() override;
  MainFormView(const MainFormView&) = delete;
  MainFormView& operator=(const MainFormView&) = delete;

  void controlChanged(shell::Control& control, shell::ControlProperty what) override;

  // The window that shows a control (null for actions and menus).
  HWND windowOf(const std::string& name);

  // Subclass procedures (the reference data is the view).
  static LRESULT CALLBACK containerProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR ref);
  static LRESULT CALLBACK childProc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR ref);

 private:
  void createAll();
  void create(shell::Control& control);
  void applyInitialState(ViewItem& item);
  void apply(ViewItem& item, shell::ControlProperty what);
  RECT rectOf(shell::Control& control);
  HWND containerOf(shell::Control& control);
  void subclass(HWND h, bool container);
  void placePages();
  // The window moved to a screen of another dpi: sizes and fonts again.
  void rescale(int dpi, const RECT& suggested);
  // Every control again for the client area as it is now.
  void relayout();
  void showActivePage();
  void setCaption(ViewItem& item);
  void setText(ViewItem& item);
  void setItems(ViewItem& item);
  void setIndex(ViewItem& item);
  void setFont(ViewItem& item);
  void setHint(ViewItem& item);
  void setTime(ViewItem& item);
  void setEnabled(ViewItem& item);
  void detach();
  int px(int v) const { return MulDiv(v, dpi_, 96); }

  // --- what the user does (view_events.cpp) ---------------------------------
  LRESULT onContainer(HWND h, UINT msg, WPARAM wp, LPARAM lp);
  LRESULT onChild(HWND h, UINT msg, WPARAM wp, LPARAM lp);
  bool onMainWindow(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);
  void onCommand(HWND src, UINT code);
  bool onNotify(const NMHDR& hdr, LRESULT& result);
  LRESULT typeKey(ViewItem& item, HWND h, WPARAM wp, LPARAM lp);
  HBRUSH ctlColor(HDC dc, HWND child);
  bool drawItem(const DRAWITEMSTRUCT& di);
  bool postShortcut(WPARAM key);
  void runShortcut(WPARAM index);
  void runMenuItem(shell::Control& item);
  void trayMenu();
  void gridMenu();
  void resync(ViewItem& item);
  void centre();
  ViewItem* itemOf(HWND h);

  shell::TFetchora& main_;
  shell::Form& form_;
  HWND mainHwnd_;
  int screenDpi_;
  shell::FormLayout layout_;
  // The dpi the controls are laid out at: the screen's, or less when the
  // client area is too small for that.
  int dpi_;
  FontCache fonts_;
  UniqueBrush white_;
  UniqueBrush readOnly_;
  std::unique_ptr<BalloonHints> hints_;
  std::unordered_map<shell::Control*, ViewItem> items_;
  std::unordered_map<HWND, shell::Control*> byHwnd_;
  std::unique_ptr<RecordsGrid> grid_;
  std::unique_ptr<LogWindow> log_;
  bool applying_ = false;  // the view is pushing the logic's state
  bool attached_ = true;
  bool centred_ = false;
};

}  // namespace fetchora::win32::view
