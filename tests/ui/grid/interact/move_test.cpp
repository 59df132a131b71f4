// Mouse moves: the sizing border armed within 2 pixels (and the cursor it asks for), the drag of
// selected cells starting beyond 3 pixels (a move takes the cells away), the anchor events, the
// sizing hint, the hover state the mouse leaving forgets, and a cell's or anchor's hint taken
// away when the mouse reaches another.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QHelpEvent>

#include "platform/gui/hint_windows.h"
#include "platform/gui/qt/ole_drag_drop.h"
#include "platform/gui/hint_windows.h"
#include "tests/ui/grid/interact/mouse_stage.h"
#include "ui/controls/edit_button.h"
#include "ui/grid/grid_drop_target.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/header_drag_button.h"
#include "ui/grid/interaction_settings.h"
#include "ui/grid/no_active_form.h"

TEST(GridMove, FixedColumnBorderArmsWithinTwoPixels) {
  MouseStage s;
  s.grid->SetOptions(s.grid->Options() | goColSizing);
  s.grid->MouseActions()->SetSizeFixedCol(true);
  const int y = s.Middle(0, 3).Y;
  const struct {
    int x;
    bool armed;
  } cases[] = {{61, false}, {62, true}, {64, true}, {66, true}, {67, false}};
  for (const auto& c : cases) {
    s.Move({c.x, y});
    EXPECT_EQ(s.Mouse().ColSizingArmed(), c.armed) << c.x;
    // The cursor handling reads the border under the mouse.
    EXPECT_EQ(s.grid->MouseSizingState, c.armed ? 1 : 0) << c.x;
  }
  // OnColumnSize may refuse the border.
  s.grid->OnColumnSize = [](TObject*, int, bool& Allow) { Allow = false; };
  s.Move({64, y});
  EXPECT_FALSE(s.Mouse().ColSizingArmed());
  // Leaving the grid disarms it.
  s.grid->OnColumnSize = nullptr;
  s.Move({64, y});
  s.grid->Perform(CM_MOUSELEAVE, 0, 0);
  EXPECT_FALSE(s.Mouse().ColSizingArmed());
  EXPECT_EQ(s.grid->MouseSizingState, 0);
}

TEST(GridMove, DragOfSelectedCellsStartsBeyondThreePixels) {
  const struct {
    int distance;
    DWORD effect;
    bool started;
    bool cleared;
  } cases[] = {{3, DROPEFFECT_MOVE, false, false}, {4, DROPEFFECT_COPY, true, false}, {4, DROPEFFECT_MOVE, true, true}};
  for (const auto& c : cases) {
    auto session = std::make_shared<TScriptedDragSession>();
    session->EndEffect = c.effect;
    auto previous = SetDragSession(session);
    MouseStage s;
    s.grid->DragDropSettings()->SetOleDropSource(true);
    s.grid->SetCells(2, 2, "moved");
    std::vector<int> stops;
    s.grid->OnOleDragStop = [&](TObject*, int Effect) { stops.push_back(Effect); };
    s.Click(s.Middle(2, 2));
    const TPoint at = s.Middle(2, 2);
    s.Press(at);
    EXPECT_TRUE(s.Mouse().DragCandidate());
    s.Move({at.X + c.distance, at.Y});
    s.Release({at.X + c.distance, at.Y});
    SetDragSession(previous);
    EXPECT_EQ(session->Runs, c.started ? 1 : 0) << c.distance;
    EXPECT_EQ(stops.size(), c.started ? 1u : 0u) << c.distance;
    EXPECT_EQ(s.grid->Cells(2, 2), c.cleared ? "" : "moved") << c.distance;
    EXPECT_EQ(s.grid->GridState(), gsNormal);
  }
}

TEST(GridMove, AnchorEventsNameTheAnchorEnteredAndLeft) {
  MouseStage s;
  s.grid->SetCells(2, 2, "<A href=\"first\">link link</A>");
  std::vector<std::string> log;
  s.grid->OnAnchorEnter = [&](TObject*, int, int, const std::string& A) { log.push_back("enter " + A); };
  s.grid->OnAnchorExit = [&](TObject*, int, int, const std::string& A) { log.push_back("exit " + A); };
  const TPoint corner = s.Corner(2, 2);
  s.Move({corner.X + 8, corner.Y + 10});
  s.Move({corner.X + 10, corner.Y + 10});
  s.Move({corner.X + 60, corner.Y + 10});
  EXPECT_EQ(log, (std::vector<std::string>{"enter first", "exit first"}));
}

TEST(GridMove, LeavingALinkBringsBackTheGridsOwnCursor) {
  MouseStage s;
  s.grid->SetCells(2, 2, "<A href=\"first\">link link</A>");
  s.grid->SetCursor(crCross);
  EXPECT_EQ(s.grid->RememberedCursor(), crCross);
  const TPoint corner = s.Corner(2, 2);
  s.Move({corner.X + 10, corner.Y + 10});
  EXPECT_EQ(s.grid->Cursor(), crHandPoint);
  EXPECT_EQ(s.grid->RememberedCursor(), crCross);
  s.Move({corner.X + 60, corner.Y + 10});
  EXPECT_EQ(s.grid->Cursor(), crCross);
  // A cursor set while the link cursor shows is the one that comes back.
  s.Move({corner.X + 10, corner.Y + 10});
  s.grid->SetCursor(crIBeam);
  s.Move({corner.X + 60, corner.Y + 10});
  EXPECT_EQ(s.grid->Cursor(), crIBeam);
}

TEST(GridMove, SizingHintShowsTheWidthBeingDragged) {
  MouseStage s;
  s.grid->SetOptions(s.grid->Options() | goColSizing);
  s.grid->MouseActions()->SetSizeFixedCol(true);
  s.grid->HintShowSizing = true;
  std::vector<int> sizes;
  s.grid->OnColumnSizing = [&](TObject*, int, int Size) { sizes.push_back(Size); };
  const int y = s.Middle(0, 3).Y;
  s.Move({64, y});
  s.Press({64, y});
  s.Move({85, y});
  EXPECT_EQ(s.Mouse().SizingHintText(), "cw=<b>85</b>");
  EXPECT_EQ(sizes.back(), 85);
  s.Release({85, y});
  EXPECT_EQ(s.Mouse().SizingHintText(), "");
}

// A drag of a cell dropped into the same grid with a move: the data features take away only what
// the drop did not write, so a cell dropped onto itself stays.
TEST(GridMove, ACellMovedWithinTheGridKeepsWhatWasDropped) {
  const struct {
    int dropRow;
    std::vector<std::string> column;  // rows 1..4 of column 2 after the drag
  } cases[] = {{2, {"", "a", "b", ""}}, {3, {"", "", "a", ""}}};
  for (const auto& c : cases) {
    auto session = std::make_shared<TScriptedDragSession>();
    session->EndEffect = DROPEFFECT_MOVE;
    auto previous = SetDragSession(session);
    MouseStage s;
    TQvStringGrid& g = *s.grid;
    g.SetOptions(g.Options() | goEditing);
    g.DragDropSettings()->SetOleDropSource(true);
    g.SetCells(2, 2, "a");
    g.SetCells(2, 3, "b");
    const TPoint target = g.ClientToScreen(s.Middle(2, c.dropRow));
    auto drop = std::make_shared<TGridDropTarget>(&g);
    session->During = [&](const std::shared_ptr<IDataObject>& Data) {
      DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
      drop->DragEnter(Data, MK_LBUTTON, POINTL{target.X, target.Y}, effect);
      drop->Drop(Data, 0, POINTL{target.X, target.Y}, effect);
    };
    const TPoint at = s.Middle(2, 2);
    s.Click(at);
    s.Press(at);
    s.Move({at.X + 6, at.Y});
    s.Release({at.X + 6, at.Y});
    SetDragSession(previous);
    EXPECT_EQ(session->Runs, 1) << c.dropRow;
    std::vector<std::string> column;
    for (int r = 1; r <= 4; ++r) column.push_back(g.Cells(2, r));
    EXPECT_EQ(column, c.column) << c.dropRow;
  }
}

// Hover buttons follow the row under the mouse: placed at the anchor column's edge, one button per
// item, offered for normal rows only while the grid has the focus (hrNormal) or on every row
// (hrAll); a click reports the row they were shown on. (The offscreen platform activates every
// window it shows, so the grid loses the focus as they appear and hides them again: the test reads
// what was offered and where the form was placed.)
TEST(GridMove, HoverButtonsFollowTheRowUnderTheMouse) {
  MouseStage s;
  TQvStringGrid& g = *s.grid;
  THoverButtons& hb = *g.HoverButtons();
  hb.SetEnabled(true);
  hb.SetColumn(3);
  hb.SetPosition(hbRightFromColumnRight);
  hb.SetMoveActiveRow(false);
  hb.Buttons().Add()->SetCaption("A");
  hb.Buttons().Add()->SetWidth(30);
  std::vector<std::string> offers;
  g.OnHoverButtonsShow = [&](TObject*, int, int Y, bool& Allow) {
    offers.push_back(std::to_string(Y / 23) + (Allow ? " shown" : " not shown"));
  };
  std::vector<int> clicks;
  g.OnHoverButtonClick = [&](TObject*, int ARow, THoverButtonsCollectionItem*) { clicks.push_back(ARow); };
  TNoActiveForm& form = *g.HoverButtonsForm();
  g.SetFocus();
  Application->ProcessMessages();
  const bool focused = g.Focused();
  s.Move(s.Middle(2, 0));
  s.Move(s.Middle(2, 4));
  const std::string row4 = focused ? "4 shown" : "4 not shown";
  EXPECT_EQ(offers, (std::vector<std::string>{"0 not shown", row4}));
  hb.SetRows(hrAll);
  s.Move(s.Middle(2, 5));
  EXPECT_EQ(offers.back(), "5 shown");
  EXPECT_EQ(g.HoverButtonRow, 5);
  const TRect anchor = g.CellRect(3, 5);
  EXPECT_EQ(TPoint(form.Left(), form.Top()), g.ClientToScreen(TPoint{anchor.Right, anchor.Top}));
  EXPECT_EQ(form.Width(), 22 + 30);
  EXPECT_EQ(form.Height(), 22);
  ASSERT_EQ(form.ControlCount(), 2);
  EXPECT_EQ(g.Row(), 1);  // MoveActiveRow off
  if (auto* button = dynamic_cast<TQsgSpeedButton*>(form.Controls(1)); button && button->OnClick)
    button->OnClick(button);
  EXPECT_EQ(clicks, (std::vector<int>{5}));
}

namespace {

// The window system's hint request at client point P; the hint shows in the grid's own window
// (a hint colour of its own), which only the grid's handling of the moves takes away.
void RequestHint(MouseStage& S, TPoint P) {
  QWidget* w = S.grid->Widget();
  const QPoint local(P.X, P.Y);
  QHelpEvent e(QEvent::ToolTip, local, w->mapToGlobal(local));
  QApplication::sendEvent(w, &e);
}

}  // namespace

// A hint shown for a cell stays while the mouse moves within the cell (a merged cell counts as
// one) and goes, forgetting its cell, when the mouse reaches another cell or leaves the cells,
// also when the grid scrolled another cell under the mouse (the hint's screen area is still
// under it).
TEST(GridMove, ACellsHintGoesWhenTheMouseReachesAnotherCell) {
  const struct {
    const char* what;
    int col;
    int dx;
    bool scroll;
    bool kept;
  } cases[] = {
      {"within the cell", 2, 20, false, true},
      {"onto the merged cell's second column", 3, 0, false, true},
      {"onto the next cell", 4, 0, false, false},
      {"past the last column", 5, 70, false, false},
      {"within the cell's place after the grid scrolled", 2, 1, true, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    MouseStage s(6, 30);
    s.grid->SetShowHint(true);
    s.grid->HintColor = clYellow;
    s.grid->OnGridHint = [](TObject*, int, int, std::string& Hint) { Hint = "Hinweis"; };
    s.grid->MergeCells(2, 2, 2, 1);
    const TPoint corner = s.Corner(2, 2);
    const TPoint at{corner.X + 5, corner.Y + 5};
    s.Move(at);
    RequestHint(s, at);
    ASSERT_NE(ShowingHintWindow(), nullptr);
    ASSERT_EQ(s.grid->HintCell, Point(2, 2));
    if (k.scroll) {
      s.grid->SetTopRow(s.grid->TopRow() + 1);
      ASSERT_EQ(s.grid->TopRow(), 2);
    }
    s.Move({corner.X + (k.col - 2) * 64 + 5 + k.dx, at.Y});
    EXPECT_EQ(ShowingHintWindow() != nullptr, k.kept);
    EXPECT_EQ(s.grid->HintCell, k.kept ? Point(2, 2) : Point(-2, -2));
    CancelHint();
  }
}

// Over a cell with two anchors, the hint of the first anchor's title goes when the mouse reaches
// the second one, whose title becomes the anchor hint; moving on within the same anchor keeps it.
TEST(GridMove, AnAnchorsHintGoesWhenTheMouseReachesAnAnchorWithAnotherTitle) {
  MouseStage s;
  s.grid->SetColWidths(2, 200);
  s.grid->SetShowHint(true);
  s.grid->HintColor = clYellow;
  s.grid->EnableHTML = true;
  s.grid->AnchorHint = true;
  s.grid->SetCells(2, 2, "<a href=\"eins\" title=\"Erster\">erster Link</a> und <a href=\"zwei\" title=\"Zweiter\">zweiter Link</a>");
  // A point over each anchor, found by the grid's own hit test.
  const TRect cell = s.grid->CellRect(2, 2);
  const int y = (cell.Top + cell.Bottom) / 2;
  std::vector<int> first, second;
  for (int x = cell.Left; x < cell.Right; ++x) {
    std::string title;
    if (!s.grid->CellAnchorTitleAt(2, 2, Point(x, y), title)) continue;
    (title == "Erster" ? first : second).push_back(x);
  }
  ASSERT_GE(first.size(), 4u);
  ASSERT_GE(second.size(), 4u);
  s.Move({first[1], y});
  RequestHint(s, {first[1], y});
  THintWindowBase* shown = ShowingHintWindow();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->ShownHint(), "Erster");
  EXPECT_EQ(s.grid->AnchorHintText, "Erster");
  s.Move({first[3], y});
  EXPECT_EQ(ShowingHintWindow(), shown);
  s.Move({second[1], y});
  EXPECT_EQ(ShowingHintWindow(), nullptr);
  EXPECT_EQ(s.grid->AnchorHintText, "Zweiter");
  // The next rest of the mouse shows the second title.
  RequestHint(s, {second[1], y});
  ASSERT_NE(ShowingHintWindow(), nullptr);
  EXPECT_EQ(ShowingHintWindow()->ShownHint(), "Zweiter");
  CancelHint();
}

// A hint that shows one link's title goes when the mouse reaches another link of the same cell
// with another title; moves over the same link leave it.
TEST(GridMove, ALinkWithAnotherTitleCancelsTheShowingHint) {
  MouseStage s;
  s.grid->SetCells(2, 2, "<A href=\"a\" title=\"First\">aaaa</A> <A href=\"b\" title=\"Second\">bbbb</A>");
  const TPoint corner = s.Corner(2, 2);
  s.Move({corner.X + 6, corner.Y + 10});
  EXPECT_EQ(s.grid->AnchorHintText, "First");
  const TPoint at = s.grid->ClientToScreen(corner);
  ShowHintWindow(s.grid->Widget(), {}, clInfoBk, 0, at, TRect{at.X, at.Y, at.X + 200, at.Y + 100}, "First");
  ASSERT_NE(ShowingHintWindow(), nullptr);
  s.Move({corner.X + 8, corner.Y + 10});
  EXPECT_NE(ShowingHintWindow(), nullptr);
  s.Move({corner.X + 44, corner.Y + 10});
  EXPECT_EQ(s.grid->AnchorHintText, "Second");
  EXPECT_EQ(ShowingHintWindow(), nullptr);
}

// With automatic filter lists the corner cell of the filter row is the all-select corner only away
// from its filter button.
TEST(GridMove, TheAutomaticFilterButtonIsNoPartOfTheAllSelectCorner) {
  MouseStage s;
  s.grid->MouseActions()->SetAllSelect(true);
  s.grid->SetFilterDropDownAuto(true);
  s.grid->FilterDropDownColumns = fdAll;  // the fixed column offers its values too
  for (int r = 1; r < s.grid->RowCount(); ++r) s.grid->SetCells(0, r, "v" + std::to_string(r % 3));
  const TRect r = s.grid->CellRect(0, 0);
  s.Move({r.Left + 10, r.Top + 10});
  EXPECT_EQ(s.Mouse().HoverZone(), THoverZone::AllSelectCorner);
  s.Move({r.Right - 5, r.Top + 10});
  EXPECT_EQ(s.Mouse().HoverZone(), THoverZone::None);
}

// A column dragged by its header without ShowCells: the header button stands in for the column
// under the mouse, captioned with its header; the release moves the column and takes the button
// away (it stayed on the screen before).
TEST(GridMove, AColumnDraggedByItsHeaderButtonLeavesNoButtonBehind) {
  MouseStage s;
  TQvStringGrid& g = *s.grid;
  g.SetOptions(g.Options() | goColMoving);
  g.DragDropSettings()->SetShowCells(false);
  for (int c = 0; c < g.ColCount(); ++c) g.SetCells(c, 0, "h" + std::to_string(c));
  const TPoint from = s.Middle(4, 0), to = s.Middle(2, 0);
  s.Press(from);
  s.Move({from.X - 20, from.Y});
  s.Move(to);
  THeaderDragButton* button = g.HeaderDragButton();
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->Visible());
  EXPECT_EQ(button->Caption(), "h4");
  s.Release(to);
  EXPECT_EQ(g.Cells(2, 0), "h4");
  EXPECT_FALSE(button->Visible());
}
