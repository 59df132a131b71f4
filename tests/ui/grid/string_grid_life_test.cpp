// The string grid's lifecycle: owned objects and defaults, destruction of a fully used grid,
// copying from another grid, loading, the tick timer and integral height.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/base/strings.h"
#include "platform/gui/qt/clipboard_formats.h"
#include "platform/gui/extctrls.h"
#include "platform/gui/forms.h"
#include "platform/gui/menus.h"
#include "platform/gui/window_watch.h"
#include "platform/kernel/application.h"
#include "tests/support/ui_rig.h"
#include "ui/core/control_list.h"
#include "ui/core/int_list.h"
#include "ui/grid/cell_graphic.h"
#include "ui/grid/data_settings.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/grid_parts.h"
#include "ui/grid/grid_services.h"
#include "ui/grid/grid_support.h"
#include "ui/grid/interaction_settings.h"
#include "ui/grid/look_settings.h"
#include "ui/grid/output_settings.h"
#include "ui/grid/string_grid.h"
#include "ui/grid/string_grid_init.h"
#include "ui/controls/grid_focus_window.h"
#include "ui/style/hint_info.h"
#include "ui/style/theme.h"

namespace {

// A cell graphic that counts the instances alive.
struct CountedGraphic : TCellGraphic {
  static int live;
  CountedGraphic() { ++live; }
  ~CountedGraphic() override { --live; }
};
int CountedGraphic::live = 0;

// Records the window timers the grid receives.
class TimerGrid : public TQvStringGrid {
public:
  using TQvStringGrid::TQvStringGrid;
  std::vector<std::uintptr_t> ticks;
  void WMTimer(TMessage& Message) override {
    ticks.push_back(Message.WParam);
    TQvStringGrid::WMTimer(Message);
  }
};

// The data features as a later library would give them: each call the grid makes is written to a
// log that outlives the grid; the footer panel it makes counts its instances.
struct CountedPanel : TPanel {
  static int live;
  int invalidated = 0;
  explicit CountedPanel(TComponent* AOwner) : TPanel(AOwner) { ++live; }
  ~CountedPanel() override { --live; }
  void Invalidate() override {
    ++invalidated;
    TPanel::Invalidate();
  }
};
int CountedPanel::live = 0;

class RecordingData : public TGridDataServices {
public:
  RecordingData(TBaseGrid& Grid, std::vector<std::string>& Log, bool Nodes, bool OwnedPanel)
      : TGridDataServices(&Grid), log_(Log), nodes_(Nodes), ownedPanel_(OwnedPanel) {}
  bool HasNodes() override { return nodes_; }
  TWinControl* CreateFooterPanel() override {
    log_.push_back("CreateFooterPanel");
    return new CountedPanel(ownedPanel_ ? &grid_ : nullptr);
  }
  void ExpandAllNodes() override { log_.push_back("ExpandAllNodes"); }
  void RemoveAllFilters() override { log_.push_back("RemoveAllFilters"); }
  void SaveColumnSizes() override { log_.push_back("SaveColumnSizes"); }
  void LoadColumnSizes() override { log_.push_back("LoadColumnSizes"); }
  void UnhideHiddenRowRuns() override { log_.push_back("UnhideHiddenRowRuns"); }
  void AutoSizeColumns(bool All, int Extra) override {
    log_.push_back("AutoSizeColumns " + std::to_string(All) + " " + std::to_string(Extra));
  }
  void ClearRect(int L, int T, int R, int B) override {
    log_.push_back("ClearRect " + std::to_string(L) + " " + std::to_string(T) + " " + std::to_string(R) + " " +
                   std::to_string(B));
  }

private:
  std::vector<std::string>& log_;
  bool nodes_;
  bool ownedPanel_;
};

// Grids made while it lives take a recording data object.
struct RecordedData {
  std::vector<std::string> log;
  RecordedData(bool Nodes, bool OwnedPanel) {
    RegisterGridDataServices([this, Nodes, OwnedPanel](TBaseGrid& Grid) {
      return std::make_unique<RecordingData>(Grid, log, Nodes, OwnedPanel);
    });
  }
  ~RecordedData() { RegisterGridDataServices(nullptr); }
  RecordedData(const RecordedData&) = delete;
  RecordedData& operator=(const RecordedData&) = delete;
};

}  // namespace

TEST(StringGridConstruction, OwnsEverySettingsObjectWithItsDefaults) {
  TQvStringGrid g(nullptr);
  const std::vector<const void*> owned = {
      g.AutoColor(), g.FocusHelper(), g.SearchFooter(), g.FloatingFooter(), g.PrintSettings(),
      g.HTMLSettings(), g.SortSettings(), g.DragDropSettings(), g.DragScrollOptions(),
      g.ControlLook(), g.Navigation(), g.ColumnSize(), g.CellNode(), g.Bands(),
      g.SizeWhileTyping(), g.MouseActions(), g.Grouping(), g.BackGround(),
      g.ProgressAppearance(), g.SyncGrid(), g.Balloon(), g.ShowModified(), g.OfficeHint(),
      g.FilterDropDown(), g.FilterEdit(), g.HoverButtons(), g.FixedFont(), g.ActiveCellFont(),
      g.ColumnHeaders(), g.RowHeaders(), g.LookupItems(), g.SelectedCells(), g.ModifiedRows(),
      g.DisabledRows(), g.MergedColumns(), g.SortIndexes()};
  for (std::size_t i = 0; i < owned.size(); ++i) EXPECT_NE(owned[i], nullptr) << i;

  EXPECT_EQ(g.Look, glXP);
  EXPECT_EQ(g.UIStyle, tsCustom);
  EXPECT_EQ(g.InvalidEntryIcon, ieWarning);
  EXPECT_EQ(g.ScrollType, ssNormal);
  EXPECT_EQ(g.ScrollColor, clNone);
  EXPECT_EQ(g.FilterDropDownClear, "(All)");
  EXPECT_TRUE(g.FilterDropDownMultiCol);
  EXPECT_TRUE(g.FilterNormalCellsOnly);
  EXPECT_TRUE(g.AutoFilterUpdate);
  EXPECT_TRUE(g.EnableHTML && g.EnableWheel && g.EnhRowColMove && g.IntelliZoom);
  EXPECT_TRUE(g.HTMLKeepLineBreak && g.URLUnderline && g.UseFixedFont);
  EXPECT_TRUE(g.ShowSelection() && g.ShowDesignHelper && g.ShowFocusedSelectionColor);
  EXPECT_EQ(g.SelectionColorMixerFactor(), 50);
  EXPECT_EQ(g.SelectionColorTo, clNone);
  EXPECT_EQ(g.HintColor, clInfoBk);
  EXPECT_EQ(g.HighlightColor, clHighlight);
  EXPECT_EQ(g.ActiveCellColor, clGray);
  EXPECT_EQ(g.DisabledFontColor, clSilver);
  EXPECT_EQ(g.BorderColor(), static_cast<TColor>(0xB99D7F));
  EXPECT_EQ(g.PasswordChar, '*');
  EXPECT_EQ(g.ScaleFactor, 1.0);
  EXPECT_EQ(g.DefaultEditor, edNormal);
  EXPECT_EQ(g.VAlignment(), vtaTop);
  EXPECT_TRUE(g.ActiveCellFont()->Style() & fsBold);
  EXPECT_FALSE(g.AutoSize());
  EXPECT_EQ(g.FixedDropDownMenu(), nullptr);
  EXPECT_EQ(g.PopupToolBar(), nullptr);
  EXPECT_EQ(g.PopupToolBarMode, tbNone);
  EXPECT_FALSE(g.SizeWithForm());
  ASSERT_NE(g.CellControls(), nullptr);
  EXPECT_EQ(g.CellControls()->Count(), 0);
}

// The menu and the tool bar the grid refers to are forgotten when they go first; SizeWithForm
// anchors the grid on all four sides from its first change on, whichever way.
TEST(StringGridConstruction, ReferencedComponentsAreForgottenWhenFreed) {
  TForm form(nullptr);
  auto* g = new TQvStringGrid(&form);
  auto* menu = new TPopupMenu(&form);
  auto* bar = new TPanel(&form);
  g->SetFixedDropDownMenu(menu);
  g->SetPopupToolBar(bar);
  delete menu;
  EXPECT_EQ(g->FixedDropDownMenu(), nullptr);
  EXPECT_EQ(g->PopupToolBar(), bar);
  delete bar;
  EXPECT_EQ(g->PopupToolBar(), nullptr);
  EXPECT_EQ(g->Anchors(), akLeft | akTop);
  g->SetSizeWithForm(true);
  g->SetSizeWithForm(false);
  EXPECT_EQ(g->Anchors(), akLeft | akTop | akRight | akBottom);
}

// Loading records the column order 0..n-1 and every column's width to come back to; a move of a
// column on a grid without a recorded order records it first.
TEST(StringGridLoading, ColumnOrderAndKeptWidthsAreRecorded) {
  TQvStringGrid g(nullptr);
  g.SetColCount(4);
  g.SetColWidths(2, 90);
  g.BeginLoading();
  g.Loaded();
  ASSERT_EQ(g.ColumnOrder()->Count(), 4);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(g.ColumnOrder()->Items(c), c);
  g.SetColWidths(2, 30);
  ResetGridColumnOrder(g);
  EXPECT_EQ(g.ColWidthsKept(), (std::vector<int>{64, 64, 30, 64}));
  g.ColumnOrder()->Clear();
  g.MoveColumn(3, 1);
  EXPECT_EQ(g.ColumnOrder()->Count(), 4);
}

// Every graphic the cells own is freed once, whether its cell stayed, was merged over or lay
// in a column that is hidden when the grid goes.
TEST(StringGridConstruction, DestructionFreesEveryOwnedCellObjectOnce) {
  CountedGraphic::live = 0;
  {
    TForm form(nullptr);
    auto* g = new TQvStringGrid(&form);
    g->SetParent(&form);
    g->SetColCount(6);
    g->SetRowCount(12);
    for (int r = 0; r < 12; ++r)
      for (int c = 0; c < 6; c += 2) g->SetCellGraphic(c, r, new CountedGraphic);
    g->CreateCellProperties(1, 1)->FontColor = clRed;
    g->MergeCells(0, 0, 2, 2);
    g->HideColumn(4);
    g->SetCells(3, 3, "text");
    EXPECT_EQ(CountedGraphic::live, 36);
    // Rows cut off release their cells' objects at once.
    g->SetRowCount(10);
    EXPECT_EQ(CountedGraphic::live, 30);
    delete g;
    EXPECT_EQ(CountedGraphic::live, 0);
  }
  EXPECT_EQ(CountedGraphic::live, 0);
}

// A destruction step that fails leaves the hidden columns hidden: their cells' graphics, past
// the shown count, are freed all the same.
TEST(StringGridConstruction, AFailingDestructionStepStillFreesTheHiddenColumnsObjects) {
  struct FailingData : TGridDataServices {
    using TGridDataServices::TGridDataServices;
    void RemoveAllFilters() override { throw std::runtime_error("filters"); }
  };
  RegisterGridDataServices([](TBaseGrid& Grid) { return std::make_unique<FailingData>(&Grid); });
  CountedGraphic::live = 0;
  auto* g = new TQvStringGrid(nullptr);
  g->SetColCount(5);
  g->SetRowCount(4);
  g->SetCellGraphic(4, 2, new CountedGraphic);
  g->SetCellGraphic(1, 1, new CountedGraphic);
  g->HideColumn(1);
  delete g;
  RegisterGridDataServices(nullptr);
  EXPECT_EQ(CountedGraphic::live, 0);
}

TEST(StringGridCopy, AssignCopiesLayoutAndCellsButNotRowHeadersOrFixedFont) {
  TQvStringGrid src(nullptr), dst(nullptr);
  src.SetColCount(4);
  src.SetRowCount(6);
  src.SetFixedCols(1);
  src.SetColWidths(2, 91);
  src.SetRowHeights(3, 33);
  src.SetCells(1, 2, "copied");
  src.SetCells(3, 5, "last");
  src.SelectionColor = clRed;
  src.ColumnSize()->SetStretchColumn(3);
  src.MouseActions()->SetRangeSelectAndEdit(true);
  src.FixedFont()->SetName("Courier");
  TStringList headers;
  headers.Add("r0");
  src.SetRowHeaders(headers);
  src.LookupItems()->Add("alpha");

  dst.Assign(&src);
  EXPECT_EQ(dst.ColCount(), 4);
  EXPECT_EQ(dst.RowCount(), 6);
  EXPECT_EQ(dst.FixedCols(), 1);
  EXPECT_EQ(dst.ColWidths(2), 91);
  EXPECT_EQ(dst.RowHeights(3), 33);
  // The cells come through the data features' text stream (tested with them).
  EXPECT_EQ(dst.SelectionColor, clRed);
  EXPECT_EQ(dst.ColumnSize()->StretchColumn(), 3);
  EXPECT_TRUE(dst.MouseActions()->RangeSelectAndEdit());
  EXPECT_EQ(dst.LookupItems()->Count(), 1);
  EXPECT_EQ(dst.RowHeaders()->Count(), 0);
  EXPECT_EQ(dst.FixedFont()->Name(), "MS Sans Serif");

  // Another kind of source changes nothing.
  TStringList other;
  dst.Assign(&other);
  EXPECT_EQ(dst.ColWidths(2), 91);
  dst.Assign(nullptr);
  EXPECT_EQ(dst.ColCount(), 4);
}

TEST(StringGridLoading, LoadedMovesAlwaysShowEditorToNavigationAndNotesCounts) {
  TQvStringGrid g(nullptr);
  g.BeginLoading();
  g.SetOptions(g.Options() | goAlwaysShowEditor | goEditing);
  g.SetRowCount(4);
  g.SetFixedRows(2);
  TStringList headers;
  headers.Add("A");
  headers.Add("B");
  g.ColumnHeaders()->Assign(&headers);
  g.Loaded();
  EXPECT_TRUE(g.Navigation()->AlwaysEdit());
  EXPECT_FALSE(g.Options() & goAlwaysShowEditor);
  EXPECT_TRUE(g.Options() & goEditing);
  EXPECT_EQ(g.GetCells(1, 0), "B");
  EXPECT_EQ(g.MaxRowCount(), 4);
  // The asked fixed rows are the loaded ones: the grid gets them back after shrinking.
  g.FixedRowAlways = true;
  g.SetRowCount(2);
  g.SetRowCount(5);
  EXPECT_EQ(g.FixedRows(), 2);
}

TEST(StringGridWindow, TickTimerRunsEveryHalfSecondOnceTheWindowExists) {
  ManualClock clock;
  TForm form(nullptr);
  auto* g = new TimerGrid(&form);
  Application->ProcessMessages();
  clock.Advance(600);
  EXPECT_TRUE(g->ticks.empty());  // no window yet: no timer
  g->SetParent(&form);
  clock.Advance(499);
  EXPECT_TRUE(g->ticks.empty());
  clock.Advance(1);
  ASSERT_EQ(g->ticks.size(), 1u);
  EXPECT_EQ(g->ticks[0], TQvStringGrid::kTickTimer);
  clock.Advance(500);
  clock.Advance(500);
  EXPECT_EQ(g->ticks.size(), 3u);
}

TEST(StringGridWindow, IntegralHeightKeepsWholeRows) {
  struct Case {
    bool integral;
    int asked, expected;
  } cases[] = {{true, 105, 104}, {true, 121, 104}, {true, 122, 124}, {false, 105, 105}};
  for (const Case& c : cases) {
    TQvStringGrid g(nullptr);
    g.SetColCount(2);
    g.SetDefaultRowHeight(20);
    g.IntegralHeight = c.integral;
    g.SetBounds(0, 0, 300, c.asked);
    EXPECT_EQ(g.Height(), c.expected) << c.asked;
  }
  // More columns than the width holds bring the horizontal bar: a new column count applies the
  // rounding again, with the bar's room taken off.
  TQvStringGrid g(nullptr);
  g.SetColCount(2);
  g.SetDefaultRowHeight(20);
  g.IntegralHeight = true;
  g.SetBounds(0, 0, 300, 124);
  ASSERT_EQ(g.Height(), 124);
  g.SetColCount(10);
  const int s = g.ScrollWidth;
  EXPECT_EQ(g.Height(), s + 4 + 20 * ((124 - s - 2) / 20));
}

TEST(StringGridWindow, FindParentFormWalksUpToTheForm) {
  TForm form(nullptr);
  auto* g = new TQvStringGrid(&form);
  EXPECT_EQ(TQvStringGrid::FindParentForm(g), nullptr);
  g->SetParent(&form);
  EXPECT_EQ(TQvStringGrid::FindParentForm(g), &form);
  EXPECT_EQ(TQvStringGrid::FindParentForm(&form), &form);
}

TEST(StringGridShared, MessagesAndClipboardFormatAreRegisteredByName) {
  const TGridMessages& m = GridMessages();
  const UINT ids[] = {m.CellsClipboardFormat, m.EditDone, m.EditShow, m.EditInvalid,
                      m.EditProp, m.DatePickerShiftFocus, m.FilterEditUpdate};
  for (UINT id : ids) EXPECT_GE(id, 0xC000u);
  std::set<UINT> distinct(std::begin(ids), std::end(ids));
  EXPECT_EQ(distinct.size(), 7u);
  // Any other code asking by name gets the same ids.
  EXPECT_EQ(RegisterWindowMessage("GridEditShow"), m.EditShow);
  EXPECT_EQ(RegisterWindowMessage("filtereditupdate"), m.FilterEditUpdate);
  EXPECT_EQ(RegisterClipboardFormat("TQvStringGrid Cells"), m.CellsClipboardFormat);
  EXPECT_EQ(ClipboardFormatMimeType(m.CellsClipboardFormat),
            "application/x-qv-tqvstringgrid-cells");
}

TEST(StringGridShared, CellStreamsTravelOnTheClipboardUnderTheirFormat) {
  const UINT format = GridMessages().CellsClipboardFormat;
  const std::vector<std::uint8_t> bytes = {0, 1, 2, 255, 'x'};
  ASSERT_TRUE(SetClipboardFormatData(format, bytes));
  EXPECT_TRUE(ClipboardHasFormat(format));
  EXPECT_EQ(GetClipboardFormatData(format), bytes);
  EXPECT_FALSE(SetClipboardFormatData(0x1234, bytes));  // never registered
  EXPECT_TRUE(GetClipboardFormatData(0x1234).empty());
}

// Whenever a window moves, the grid whose focus frame shows puts the frame back on its cell;
// a grid that goes is forgotten.
TEST(StringGridShared, FocusFrameGridIsToldOfMovingWindowsAndForgottenWhenFreed) {
  TForm form(nullptr);
  form.SetBounds(10, 10, 300, 200);
  auto* g = new TQvStringGrid(&form);
  g->SetParent(&form);
  form.Show();
  Application->ProcessMessages();
  EXPECT_GT(WindowPlacementListenerCount(), 0);
  g->MoveFocusHelper();
  EXPECT_EQ(FocusHelperGrid(), g);  // the grid whose frame shows
  ASSERT_NE(g->FocusWindow(), nullptr);
  form.SetBounds(60, 10, 300, 200);
  Application->ProcessMessages();
  const int before = g->FocusWindow()->Left();
  form.SetBounds(110, 10, 300, 200);
  Application->ProcessMessages();
  EXPECT_EQ(g->FocusWindow()->Left(), before + 50);
  delete g;
  EXPECT_EQ(FocusHelperGrid(), nullptr);
  form.SetBounds(20, 10, 300, 200);
  Application->ProcessMessages();
}

TEST(StringGridWindow, ScrollBarAlwaysKeepsABarShownAndDisabled) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 420, 300);
  auto* g = new TQvStringGrid(&form);
  g->SetParent(&form);
  g->SetBounds(0, 0, 400, 250);
  g->SetColCount(2);
  g->SetRowCount(3);
  form.Show();
  Application->ProcessMessages();
  EXPECT_FALSE(g->ScrollBarShown(SB_VERT));  // everything fits
  g->ScrollBarAlways = saVert;
  g->UpdateScrollBarVisibility(false);
  EXPECT_TRUE(g->ScrollBarShown(SB_VERT));
  EXPECT_FALSE(g->ScrollBarEnabled(SB_VERT));
  EXPECT_FALSE(g->ScrollBarShown(SB_HORZ));
  g->SetRowCount(100);
  g->UpdateScrollBarVisibility(false);
  EXPECT_TRUE(g->ScrollBarEnabled(SB_VERT));
  g->ScrollBarAlways = saNone;
  g->SetRowCount(3);
  g->UpdateScrollBarVisibility(true);
  EXPECT_FALSE(g->ScrollBarShown(SB_VERT));
}

// The footer panel comes from the data features as the grid is made, lies along the bottom with
// no height, joins the grid with its window and is freed with the grid, whoever owns it.
TEST(StringGridDataFeatures, FooterPanelIsMadeKeptAndFreedWithTheGrid) {
  for (const bool ownedByGrid : {true, false}) {
    CountedPanel::live = 0;
    {
      RecordedData data(false, ownedByGrid);
      TForm form(nullptr);
      auto* g = new TQvStringGrid(&form);
      ASSERT_EQ(data.log, std::vector<std::string>{"CreateFooterPanel"});
      TWinControl* panel = g->FooterPanel();
      ASSERT_NE(panel, nullptr);
      EXPECT_EQ(panel->Align(), alBottom);
      EXPECT_EQ(panel->Height(), 0);
      EXPECT_EQ(panel->Owner(), g);
      g->FloatingFooter()->SetVisible(true);
      g->SetParent(&form);
      EXPECT_EQ(panel->Parent(), g);
      EXPECT_TRUE(panel->Visible());
      // The panel repaints with the grid while the footer shows; a skipped repaint skips it too.
      auto* counted = static_cast<CountedPanel*>(panel);
      counted->invalidated = 0;
      g->Invalidate();
      EXPECT_EQ(counted->invalidated, 1);
      g->SkipNextInvalidate = true;
      g->Invalidate();
      EXPECT_FALSE(g->SkipNextInvalidate);
      EXPECT_EQ(counted->invalidated, 1);
      // The footer's looks repaint the panel only when they change.
      g->FloatingFooter()->SetColor(clRed);
      g->FloatingFooter()->SetColor(clRed);
      g->FloatingFooter()->SetCustomTemplate("<#1>");
      EXPECT_EQ(counted->invalidated, 3);
      // A hidden footer's panel no longer repaints with the grid.
      counted->invalidated = 0;
      g->FloatingFooter()->SetVisible(false);
      g->Invalidate();
      EXPECT_EQ(counted->invalidated, 0);
      delete g;
      EXPECT_EQ(CountedPanel::live, 0) << ownedByGrid;
    }
  }
  // Without the later features the grid keeps no panel.
  TQvStringGrid plain(nullptr);
  EXPECT_EQ(plain.FooterPanel(), nullptr);
  EXPECT_FALSE(plain.HasNodes());
}

// Destruction hands the grid to the data features in its order: nodes expanded (only when there
// are nodes), filters removed, column sizes saved (only when asked), hidden rows back, then the
// whole grid cleared while cells still hold property objects.
TEST(StringGridDataFeatures, DestructionStepsRunInTheirOrder) {
  struct Case {
    bool nodes, save, properties;
    std::vector<std::string> expected;
  } cases[] = {
      {true, true, true,
       {"ExpandAllNodes", "RemoveAllFilters", "SaveColumnSizes", "UnhideHiddenRowRuns", "ClearRect 0 0 4 6"}},
      {false, false, true, {"RemoveAllFilters", "UnhideHiddenRowRuns", "ClearRect 0 0 4 6"}},
      {false, true, false, {"RemoveAllFilters", "SaveColumnSizes", "UnhideHiddenRowRuns"}},
  };
  for (const Case& c : cases) {
    RecordedData data(c.nodes, true);
    auto* g = new TQvStringGrid(nullptr);
    g->SetColCount(5);
    g->SetRowCount(7);
    g->ColumnSize()->SetSave(c.save);
    if (c.properties) g->CreateCellProperties(4, 6)->FontColor = clRed;
    // A hidden column comes back before the grid is cleared: the rectangle covers it.
    g->HideColumn(2);
    data.log.clear();
    delete g;
    EXPECT_EQ(data.log, c.expected) << c.nodes << c.save << c.properties;
  }
}

// Loading sizes the columns to their content and reads the saved sizes when asked; each window
// reads them again.
TEST(StringGridDataFeatures, LoadedAndTheWindowReadTheColumnSizes) {
  RecordedData data(false, true);
  TForm form(nullptr);
  auto* g = new TQvStringGrid(&form);
  g->BeginLoading();
  g->SetAutoSize(true);
  g->ColumnSize()->SetSave(true);
  data.log.clear();
  g->Loaded();
  EXPECT_EQ(data.log, (std::vector<std::string>{"AutoSizeColumns 0 4", "LoadColumnSizes"}));
  EXPECT_EQ(g->ColumnOrder()->Count(), g->ColCount());
  data.log.clear();
  g->SetParent(&form);
  EXPECT_EQ(data.log, std::vector<std::string>{"LoadColumnSizes"});
  g->ColumnSize()->SetSave(false);
  data.log.clear();
  g->Loaded();
  EXPECT_EQ(data.log, std::vector<std::string>{"AutoSizeColumns 0 4"});
  // Clearing a rectangle of the grid is the data features' work.
  data.log.clear();
  g->ClearGridRect(TGridRect{1, 2, 3, 4});
  EXPECT_EQ(data.log, std::vector<std::string>{"ClearRect 1 2 3 4"});
}

// Assign copies the filter conditions and hands the scroll type and the look to their setters,
// so the copy gets what they bring along (the look's style, the scroll type the look sets).
TEST(StringGridCopy, AssignTakesFiltersAndGoesThroughTheScrollAndLookSetters) {
  TForm form(nullptr);
  TQvStringGrid src(nullptr);
  src.Filter()->GetColumnFilter(2)->SetCondition("a*");
  src.Filter()->GetColumnFilter(3)->SetCondition("!b");
  src.SetLook(glVista);
  src.ScrollType = ssMetro;
  auto* dst = new TQvStringGrid(&form);
  dst->SetParent(&form);
  dst->SetBounds(0, 0, 300, 200);
  dst->Assign(&src);
  ASSERT_EQ(dst->Filter()->Count(), 2);
  EXPECT_EQ(dst->Filter()->Items(0)->Column(), 2);
  EXPECT_EQ(dst->Filter()->Items(1)->Condition(), "!b");
  EXPECT_EQ(dst->Look, glVista);
  EXPECT_EQ(dst->UIStyle, tsWindowsVista);
  // The look, set after the scroll type, puts the scroll type back to normal through its writer:
  // the metro bars the scroll type brought go again and the window's bars come back.
  EXPECT_EQ(dst->ScrollType, ssNormal);
  EXPECT_EQ(dst->MetroScrollControl(SB_VERT), nullptr);
  EXPECT_EQ(dst->ScrollBars(), ssBoth);
}

// A grid loaded with the ZUV look gets that look's colours again after loading.
TEST(StringGridLoading, ZUVLookIsAppliedAgainAfterLoading) {
  TQvStringGrid g(nullptr);
  g.SetLook(glZUV);
  const TColor lines = g.GridLineColor();
  g.BeginLoading();
  g.SetGridLineColor(clRed);
  g.Loaded();
  EXPECT_EQ(g.Look, glZUV);
  EXPECT_EQ(g.GridLineColor(), lines);
}

// A grid newly placed on a form in the designer and named there takes the style of the form's
// styler (none here: the default white style) when its window is made, then keeps a custom style;
// a grid read from a form, or made at run time, does not.
TEST(StringGridDesign, ANewGridInTheDesignerTakesTheFormsStyleWithItsWindow) {
  TQvStringGrid styled(nullptr);
  styled.SetUIStyle(tsOffice2019White);
  {
    TForm form(nullptr);
    form.SetDesigning(true);
    auto* g = new TQvStringGrid(&form);
    EXPECT_TRUE(g->DroppedAtDesignTime);
    EXPECT_EQ(g->FilterDropDown()->TextChecked(), "Checked");
    g->SetName("QSG");
    EXPECT_TRUE(g->StylePending);
    g->SetParent(&form);
    EXPECT_FALSE(g->StylePending);
    EXPECT_EQ(g->UIStyle, tsCustom);
    EXPECT_TRUE(g->ParentFont());
    EXPECT_EQ(g->SelectionColor, styled.SelectionColor);
  }
  for (const bool loading : {true, false}) {
    TForm form(nullptr);
    if (loading) {
      form.SetDesigning(true);
      form.BeginLoading();
    }
    auto* g = new TQvStringGrid(&form);
    g->SetName("QSG");
    EXPECT_FALSE(g->DroppedAtDesignTime || g->StylePending) << loading;
    EXPECT_EQ(g->FilterDropDown()->TextChecked(), "") << loading;
  }
}

// A change of the search footer's settings reaches the grid's search-footer update, except while
// the grid loads; loading ends with one update.
TEST(StringGridLoading, SearchFooterChangesUpdateThePanelOutsideLoading) {
  struct FooterGrid : TQvStringGrid {
    using TQvStringGrid::TQvStringGrid;
    int updates = 0;
    void UpdateSearchFooter() override { ++updates; }
  };
  FooterGrid g(nullptr);
  g.SearchFooter()->SetColor(clRed);
  EXPECT_EQ(g.updates, 1);
  g.BeginLoading();
  g.SearchFooter()->SetColor(clBlue);
  g.SearchFooter()->SetShowClose(false);
  EXPECT_EQ(g.updates, 1);
  g.Loaded();
  EXPECT_GE(g.updates, 2);
  const int after = g.updates;
  g.SearchFooter()->SetVisible(true);
  EXPECT_EQ(g.updates, after + 1);
}

// Grids that follow the system style register their windows with the process's theme notifier
// (once their window exists) and follow a theme change; when the grid that came first, and with it
// the notifier it made, goes, the others forget the notifier instead of using it when they go.
TEST(StringGridWindow, GridsFollowingTheSystemStyleOutliveTheNotifier) {
  TForm form(nullptr);
  auto* first = new TQvStringGrid(&form);
  auto* second = new TQvStringGrid(&form);
  for (TQvStringGrid* g : {first, second}) {
    g->AutoThemeAdapt = true;
    g->BeginLoading();
    g->Loaded();
    g->SetParent(&form);
    g->Perform(WM_THEMECHANGED, 0, 0);
  }
  delete first;
  second->Perform(WM_OFFICETHEMECHANGED, 0, 0);
  delete second;
}
