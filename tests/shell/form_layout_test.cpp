// Where the main window's controls go in the client area the frame leaves.
#include "shell/form_layout.h"

#include <gtest/gtest.h>

#include "shell/control_table.h"
#include "shell/headless_view.h"

namespace fetchora::shell {
namespace {

TEST(FormLayout, AnchorsMoveOrStretchByWhatTheParentGainedOrLost) {
  struct Case {
    const char* name;
    Anchors anchors;
    Extent parent;
    int dpi;
    Bounds want;
  };
  const Bounds design{10, 20, 100, 30};
  const Extent parentDesign{200, 100};
  const Case cases[] = {
      {"left top stay", {}, {180, 90}, 96, {10, 20, 100, 30}},
      {"right moves", {.Left = false, .Right = true}, {180, 90}, 96, {-10, 20, 100, 30}},
      {"both stretch", {.Right = true, .Bottom = true}, {260, 130}, 96, {10, 20, 160, 60}},
      {"bottom moves", {.Top = false, .Bottom = true}, {200, 80}, 96, {10, 0, 100, 30}},
      {"neither centres", {.Left = false}, {220, 100}, 96, {20, 20, 100, 30}},
      {"scaled first", {.Right = true}, {250, 125}, 120, {13, 25, 125 + 0, 38}},
      {"scaled then stretched", {.Right = true}, {240, 125}, 120, {13, 25, 115, 38}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Anchored(design, c.anchors, parentDesign, c.parent, c.dpi), c.want) << c.name;
}

TEST(FormLayout, TheLayoutShrinksToTheClientAreaButNeverGrowsPastTheScreensDpi) {
  struct Case {
    int screenDpi;
    Extent client;
    int want;
  };
  const Case cases[] = {
      {96, {644, 385}, 96},    // the frame the table was drawn for
      {96, {634, 381}, 94},    // a Windows 10 frame at 96 dpi
      {120, {762, 447}, 111},  // at 120 dpi: 40 pixels narrower than 644 scaled
      {144, {891, 514}, 128}, {96, {1200, 900}, 96}, {96, {0, 0}, 24},  // minimised: a floor, never zero
  };
  for (const Case& c : cases) EXPECT_EQ(FitDpi(c.screenDpi, c.client, kDesignClient), c.want) << c.screenDpi;
}

// Every control of the table lies inside its parent at the sizes the main
// window gets at 96, 120 and 144 dpi under frames of several sizes; the page
// control and the banner strip take up the rest of the client area.
TEST(FormLayout, EveryControlLiesInsideItsParentAndTheStripsFillTheClientArea) {
  struct Case {
    int screenDpi;
    Extent client;
  };
  const Case cases[] = {{96, {644, 385}},  {96, {634, 381}},  {120, {776, 456}}, {120, {762, 447}},
                        {144, {909, 535}}, {144, {891, 514}}, {96, {900, 700}}};
  for (const Case& c : cases) {
    HeadlessView view;
    FormLayout layout(view.form());
    layout.layOut(c.client, c.screenDpi);
    const std::string where = std::to_string(c.screenDpi) + " dpi, " + std::to_string(c.client.Width) + "x" +
                              std::to_string(c.client.Height);
    for (Control* control : view.form().controls()) {
      switch (control->kind()) {
        case ControlKind::Form:
        case ControlKind::Action:
        case ControlKind::PopupMenu:
        case ControlKind::MenuItem:
          continue;
        default:
          break;
      }
      const Bounds b = layout.placed(*control);
      const Extent parent = layout.parentExtent(*control);
      EXPECT_TRUE(b.Left >= 0 && b.Top >= 0 && b.Left + b.Width <= parent.Width &&
                  b.Top + b.Height <= parent.Height)
          << control->name() << " at " << b.Left << "," << b.Top << " " << b.Width << "x" << b.Height
          << " in " << parent.Width << "x" << parent.Height << ", " << where;
    }
    const Bounds pages = layout.placed(view["CtrlPage"]);
    const Bounds strip = layout.placed(view["BottomPanel"]);
    const Bounds top = layout.placed(view["TopPanel"]);
    EXPECT_EQ(strip.Top + strip.Height, c.client.Height) << where;
    EXPECT_EQ(pages.Top + pages.Height, strip.Top) << where;
    for (const Bounds& b : {pages, strip, top}) EXPECT_EQ(b.Left + b.Width, c.client.Width) << where;
    EXPECT_EQ(layout.placed(view["DBGridEh1"]).Width, layout.placed(view["TabRecords"]).Width) << where;
  }
}

}  // namespace
}  // namespace fetchora::shell
