// Cell hints: what the hint record gets for the cell under the mouse (text, position, maximum
// width, colour, window kind), and the hint window shown through the control's hint request.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QWidget>

#include <string>
#include <vector>

#include "platform/gui/hint_windows.h"
#include "tests/support/grid_data_scope.h"
#include "tests/support/ui_rig.h"
#include "tests/ui/grid/paint_stage.h"
#include "ui/core/cell_text.h"
#include "ui/grid/cell_graphic.h"
#include "ui/grid/data/grid_data.h"
#include "ui/grid/edit/grid_edit.h"
#include "ui/grid/grid_parts.h"
#include "ui/grid/html_hint_window.h"
#include "ui/grid/look_settings.h"
#include "ui/style/hint_info.h"

namespace {

// A painting stage whose grid answers the window's hint requests (its editing is registered) and
// has its data features (comments).
struct HintStage : PaintStage {
  static int Register() {
    RegisterGridEditingWithGrid();
    RegisterGridDataWithGrid();
    return 0;
  }
  explicit HintStage(int Width, int Height) : PaintStage((Register(), Width), Height) {}
  ~HintStage() { RegisterGridDataServices(nullptr); }
};

// The record a hint request at client point P ends with; Shown: whether a hint shows.
struct Asked {
  bool Shown = false;
  THintInfo Info;
};
Asked Ask(TQvStringGrid& G, TPoint P) {
  Asked a;
  a.Shown = G.DispatchHintShow(P, a.Info);
  return a;
}

// Where a hint goes, in the grid's client coordinates.
TPoint ClientPos(TQvStringGrid& G, const THintInfo& Info) { return G.ScreenToClient(Info.HintPos); }

TEST(GridCellHint, TheHintTextAndPlaceFollowTheCellAndTheSettings) {
  HintStage s(400, 200);
  TQvStringGrid& g = *s.grid;
  s.Show();
  g.SetShowHint(true);
  g.EnableHTML = true;
  g.SetCells(2, 2, "<b>fett</b> und mehr");
  g.SetCells(3, 2, EncodeWideCellText(u"\u00C4pfel"));
  g.SetCells(1, 0, "Kopf");
  const TRect c22 = s.Cell(2, 2), c32 = s.Cell(3, 2), c10 = s.Cell(1, 0);
  const TPoint in22{c22.Left + 10, c22.Top + 5};

  // A comment shows at the cell's top right corner.
  g.SetCells(1, 3, "mit Kommentar");
  TCellGraphic* graphic = g.NewCellGraphic(1, 3);
  graphic->SetCellType(ctComment);
  graphic->SetCellComment("Kommentar");
  const TRect c13 = s.Cell(1, 3);
  Asked k = Ask(g, Point(c13.Left + 4, c13.Top + 4));
  ASSERT_TRUE(k.Shown);
  EXPECT_EQ(k.Info.HintStr, "Kommentar");
  EXPECT_EQ(ClientPos(g, k.Info), Point(c13.Right, c13.Top));

  // Without settings the cell gives nothing, and the hint shows below the cell at the cursor.
  Asked a = Ask(g, in22);
  EXPECT_FALSE(a.Shown);
  EXPECT_EQ(ClientPos(g, a.Info), Point(in22.X, c22.Bottom + 6));
  EXPECT_EQ(g.HintCell, Point(2, 2));
  EXPECT_EQ(a.Info.CursorRect, c22);
  EXPECT_FALSE(a.Info.HintWindowClass);

  g.HintShowCells = true;
  g.HintColor = clYellow;
  g.ControlLook()->SetHintMaxWidth(150);
  struct Case {
    const char* what;
    bool htmlHint;
    TPoint at;
    std::string text;
    TPoint pos;
    bool htmlWindow;
  } cases[] = {
      {"HTML cell as plain text", false, in22, "fett und mehr", {in22.X, c22.Top}, false},
      {"HTML cell as it stands", true, in22, "<b>fett</b> und mehr", {in22.X, c22.Top}, true},
      {"wide cell narrowed", false, {c32.Left + 3, c32.Top + 3}, "\xC4pfel", {c32.Left + 3, c32.Top}, false},
      {"fixed cell: no cell text", false, {c10.Left + 3, c10.Top + 3}, "", {c10.Left + 3, c10.Bottom + 6}, false},
  };
  for (const Case& k : cases) {
    g.HTMLHint = k.htmlHint;
    a = Ask(g, k.at);
    EXPECT_EQ(a.Info.HintStr, k.text) << k.what;
    EXPECT_EQ(ClientPos(g, a.Info), k.pos) << k.what;
    EXPECT_EQ(a.Info.HintColor, clYellow) << k.what;
    EXPECT_EQ(a.Info.HintMaxWidth, 150) << k.what;
    EXPECT_EQ(static_cast<bool>(a.Info.HintWindowClass), k.htmlWindow) << k.what;
  }
  // The grid's own hint window only with UseInternalHintClass.
  g.HTMLHint = true;
  g.UseInternalHintClass = false;
  EXPECT_FALSE(Ask(g, in22).Info.HintWindowClass);
}

TEST(GridCellHint, OnGridHintDecidesOutsideTheCellsAndOverTheCellsButNotOverAFloatingFooter) {
  HintStage s(400, 200);
  TQvStringGrid& g = *s.grid;
  s.Show();
  g.SetShowHint(true);
  std::vector<TPoint> asked;
  g.OnGridHint = [&](TObject*, int ARow, int ACol, std::string& Hint) {
    asked.push_back(Point(ACol, ARow));
    Hint = "Zelle " + std::to_string(ACol) + "," + std::to_string(ARow);
  };
  // Outside the cells: asked for (-1, -1), shown at the cursor.
  Asked a = Ask(g, Point(360, 20));
  ASSERT_TRUE(a.Shown);
  EXPECT_EQ(a.Info.HintStr, "Zelle -1,-1");
  EXPECT_EQ(ClientPos(g, a.Info), Point(360, 20));
  EXPECT_EQ(g.OfficeHint()->Notes().Text(), "Zelle -1,-1\r\n");
  // A merged area answers for its base cell.
  g.MergeCells(1, 2, 2, 2);
  const TRect inner = s.Cell(2, 3);
  a = Ask(g, Point(inner.Left + 4, inner.Top + 4));
  EXPECT_EQ(a.Info.HintStr, "Zelle 1,2");
  EXPECT_EQ(g.HintCell, Point(1, 2));
  EXPECT_EQ(a.Info.CursorRect, g.GetMergedCellRect(1, 2));
  // With a column hidden before it, the event names the column shown under the mouse, as a
  // click does; the hint cell keeps the stored column.
  g.HideColumn(1);
  const TRect shown = s.Cell(2, 4);
  a = Ask(g, Point(shown.Left + 4, shown.Top + 4));
  EXPECT_EQ(a.Info.HintStr, "Zelle 2,4");
  EXPECT_EQ(g.HintCell, Point(3, 4));
  g.UnHideColumn(1);
  // The last row under a floating footer asks nothing.
  g.FloatingFooter()->SetVisible(true);
  asked.clear();
  const TRect last = s.Cell(2, g.RowCount() - 1);
  Ask(g, Point(last.Left + 3, last.Top + 3));
  EXPECT_TRUE(asked.empty());
}

TEST(GridCellHint, ALargeTextShowsOverTheCellOrAtTheCursor) {
  HintStage s(400, 200);
  TQvStringGrid& g = *s.grid;
  s.Show();
  g.SetShowHint(true);
  g.HintShowLargeText = true;
  g.SetCells(2, 2, "ein Text, der nicht in die Zelle passt");
  g.SetCells(3, 2, "kurz");
  const TRect c22 = s.Cell(2, 2), c32 = s.Cell(3, 2);
  Asked a = Ask(g, Point(c22.Left + 20, c22.Top + 8));
  ASSERT_TRUE(a.Shown);
  EXPECT_EQ(a.Info.HintStr, "ein Text, der nicht in die Zelle passt");
  EXPECT_EQ(ClientPos(g, a.Info), Point(c22.Left, c22.Top));
  g.HintShowLargeTextPos = hpCursor;
  a = Ask(g, Point(c22.Left + 20, c22.Top + 8));
  EXPECT_EQ(ClientPos(g, a.Info), Point(c22.Left + 20, c22.Bottom + 6));
  // A text that fits gives no hint.
  EXPECT_FALSE(Ask(g, Point(c32.Left + 5, c32.Top + 5)).Shown);
}

TEST(GridCellHint, AnAnchorsTitleShowsAboveTheCursorAndOnAnchorHintMayChangeIt) {
  HintStage s(400, 200);
  TQvStringGrid& g = *s.grid;
  s.Show();
  g.SetShowHint(true);
  g.EnableHTML = true;
  g.AnchorHint = true;
  g.SetCells(1, 1, "<a href=\"http://x\" title=\"Titel\">link</a>");
  g.SetCells(2, 1, "<a href=\"http://y\">link</a>");
  const TRect c11 = s.Cell(1, 1), c21 = s.Cell(2, 1);
  const TPoint over{c11.Left + 6, c11.Top + 10};
  Asked a = Ask(g, over);
  ASSERT_TRUE(a.Shown);
  EXPECT_EQ(a.Info.HintStr, "Titel");
  EXPECT_EQ(g.AnchorHintText, "Titel");
  EXPECT_EQ(ClientPos(g, a.Info), Point(over.X + 8, over.Y - 16));
  EXPECT_EQ(Ask(g, Point(c21.Left + 6, c21.Top + 10)).Info.HintStr, "http://y");
  // Beside the anchor there is none.
  EXPECT_FALSE(Ask(g, Point(c11.Right - 3, c11.Top + 10)).Shown);
  g.OnAnchorHint = [](TObject*, int, int, std::string& Anchor) { Anchor = "anders: " + Anchor; };
  EXPECT_EQ(Ask(g, over).Info.HintStr, "anders: Titel");
}

// The hint request of the window system shows the cell's HTML hint in the grid's hint window,
// on the hint colour, wrapped at the look's width; a move to another cell takes it away.
TEST(GridCellHint, TheCellsHintShowsInTheGridsWindowAndGoesOnLeavingTheCell) {
  HintStage s(400, 200);
  TQvStringGrid& g = *s.grid;
  s.Show();
  g.SetShowHint(true);
  g.HintShowCells = true;
  g.HTMLHint = true;
  g.EnableHTML = true;
  g.HintColor = clYellow;
  g.SetCells(2, 2, "<b>Hinweis</b>");
  const TRect c22 = s.Cell(2, 2);
  const QPoint local(c22.Left + 5, c22.Top + 5);
  QHelpEvent e(QEvent::ToolTip, local, g.Widget()->mapToGlobal(local));
  QApplication::sendEvent(g.Widget(), &e);
  auto* shown = dynamic_cast<THTMLHintWindow*>(ShowingHintWindow());
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->Hint(), "<b>Hinweis</b>");
  EXPECT_EQ(shown->Color(), clYellow);
  const TPoint corner = g.ClientToScreen(Point(local.x(), c22.Top));
  EXPECT_EQ(Point(shown->Left(), shown->Top()), corner);
  Application->ProcessMessages();
  const ControlPicture pic(shown);
  EXPECT_GT(CountNear(pic, Rect(2, 2, pic.Width() - 2, pic.Height() - 2), clYellow, 8), pic.Width() * 2);
  EXPECT_GT(CountNear(pic, Rect(2, 2, pic.Width() - 2, pic.Height() - 2), clBlack, 90), 5);
  // Within the cell it stays; over the next cell it goes.
  g.DispatchMouseMove({}, c22.Left + 20, c22.Top + 8);
  EXPECT_EQ(ShowingHintWindow(), shown);
  g.DispatchMouseMove({}, c22.Right + 5, c22.Top + 8);
  EXPECT_EQ(ShowingHintWindow(), nullptr);
}

}  // namespace
