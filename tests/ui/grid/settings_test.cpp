// The grid's settings objects: defaults, change notices, copying, and what they ask of the grid.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base_grid_fixture.h"
#include "ui/grid/data_settings.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/grid_settings_host.h"
#include "ui/grid/grid_types.h"
#include "ui/grid/interaction_settings.h"
#include "ui/grid/look_settings.h"
#include "ui/grid/output_settings.h"

namespace {
// A grid that records what its settings ask of it.
class HostGrid : public CountingBaseGrid, public IGridSettingsHost {
public:
  using CountingBaseGrid::CountingBaseGrid;
  // Tests compare the whole list, so order counts and an unexpected extra call fails too. A test
  // with several settings objects on one grid clears it between them.
  std::vector<std::string> calls;
  bool designing = false;
  bool nodes = false;
  // Keeps the last colour set handed over, so a test can tell whether a later write reached the
  // grid or left the earlier colours in place.
  TFixedCellColors fixedColors;
  bool SettingsDesigning() const override { return designing; }
  bool HasNodes() override { return nodes; }
  void SetFixedGradientColors(const TFixedCellColors& C) override { fixedColors = C; }
  void FilterEditSwitched(bool On) override { calls.push_back(On ? "filter on" : "filter off"); }
  void StretchColumns() override { calls.push_back("stretch"); }
  bool RegisterDropTarget() override {
    calls.push_back("register");
    return true;
  }
  void RevokeDropTarget() override { calls.push_back("revoke"); }
};

// The form comes before the grid because the constructor body needs it as owner and parent.
// Settings objects declared after a stage are destroyed before it, so the grid pointer they hold
// stays valid.
struct HostStage {
  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
  HostGrid* grid;
  HostStage() {
    grid = new HostGrid(form.get());
    grid->SetParent(form.get());
  }
};
}  // namespace

// Checks no values, just that Assign gets through without an exception for a source of another
// class, for null and for a second object of the same class.
TEST(GridSettings, EverySettingsClassIgnoresASourceOfAnotherClass) {
  HostStage s;
  TBaseGrid* g = s.grid;
  // Factories rather than objects, because each round needs fresh instances and a class serves as
  // target in one round and as foreign source in another.
  std::vector<std::pair<std::string, std::function<std::unique_ptr<TPersistent>()>>> makers = {
      {"TSearchFooter", [] { return std::make_unique<TSearchFooter>(); }},
      {"TNavigation", [] { return std::make_unique<TNavigation>(); }},
      {"TMouseActions", [] { return std::make_unique<TMouseActions>(); }},
      {"TSyncGrid", [g] { return std::make_unique<TSyncGrid>(g); }},
      {"TBands", [] { return std::make_unique<TBands>(); }},
      {"TFocusHelper", [] { return std::make_unique<TFocusHelper>(); }},
      {"TControlLook", [g] { return std::make_unique<TControlLook>(g); }},
      {"TBackGround", [g] { return std::make_unique<TBackGround>(g); }},
      {"TGridProgressAppearance", [] { return std::make_unique<TGridProgressAppearance>(); }},
      {"TColorSetting", [] { return std::make_unique<TColorSetting>(); }},
      {"TAutoColor", [] { return std::make_unique<TAutoColor>(); }},
      {"TSortSettings", [g] { return std::make_unique<TSortSettings>(g); }},
      {"TFilterDropDown", [] { return std::make_unique<TFilterDropDown>(); }},
      {"TFilterEdit", [g] { return std::make_unique<TFilterEdit>(g); }},
      {"TGrouping", [] { return std::make_unique<TGrouping>(); }},
      {"TCellNode", [g] { return std::make_unique<TCellNode>(g); }},
      {"THTMLSettings", [] { return std::make_unique<THTMLSettings>(); }},
      {"TPrintSettings", [] { return std::make_unique<TPrintSettings>(); }},
      {"TColumnSize", [g] { return std::make_unique<TColumnSize>(g); }},
      {"TDragDropSettings", [g] { return std::make_unique<TDragDropSettings>(g); }},
      {"TDragScrollOptions", [] { return std::make_unique<TDragScrollOptions>(); }},
      {"TBalloonSettings", [] { return std::make_unique<TBalloonSettings>(); }},
      {"TShowModified", [] { return std::make_unique<TShowModified>(); }},
      {"THoverButtons", [g] { return std::make_unique<THoverButtons>(g); }},
  };
  for (std::size_t i = 0; i < makers.size(); ++i) {
    auto target = makers[i].second();
    // The foreign source is the next entry, and the modulo closes the ring: with 24 entries, index
    // 23 takes (23 + 1) % 24 = 0, so THoverButtons is given a TSearchFooter.
    auto foreign = makers[(i + 1) % makers.size()].second();
    EXPECT_NO_THROW(target->Assign(foreign.get())) << makers[i].first;
    EXPECT_NO_THROW(target->Assign(nullptr)) << makers[i].first;
    auto same = makers[i].second();
    EXPECT_NO_THROW(target->Assign(same.get())) << makers[i].first;
  }
}

TEST(GridSettings, DefaultsOfTheFamily) {
  HostStage s;
  TSearchFooter footer;
  TNavigation nav;
  TMouseActions mouse;
  TControlLook look(s.grid);
  TGridProgressAppearance progress;
  TSortSettings sort(s.grid);
  TFilterEdit filter(s.grid);
  TCellNode node(s.grid);
  TPrintSettings print;
  THTMLSettings html;
  TDragScrollOptions scroll;
  TBalloonSettings balloon;
  EXPECT_EQ(footer.ResultFormat(), "(%d of %d)");
  EXPECT_EQ(footer.FindNextCaption(), "");  // made in code: no captions
  EXPECT_EQ(footer.SearchColumn(), -1);
  EXPECT_TRUE(nav.AdvanceOnEnterLoop());
  EXPECT_EQ(nav.HomeEndKey(), heFirstLastColumn);
  EXPECT_EQ(mouse.WheelAction(), waMoveSelection);
  EXPECT_TRUE(mouse.AutoSizeColOnDblClick());
  EXPECT_EQ(look.CheckSize(), 15);
  EXPECT_EQ(look.ControlStyle(), csTheme);
  EXPECT_EQ(look.FixedGradientHoverBorder(), clSilver);
  EXPECT_EQ(progress.Level2Color(), static_cast<TColor>(0x0053A9FF));
  EXPECT_EQ(progress.Steps(), 11);
  EXPECT_EQ(sort.Column(), -1);
  EXPECT_EQ(sort.StartFormat(), ssAutomatic);
  // An assertion, not an expectation: Get(8) below reads the ninth name, so a shorter list has to
  // end the test here.
  ASSERT_EQ(filter.TypeNames().Count(), 9);
  EXPECT_EQ(filter.TypeNames().Get(8), "Clear");
  EXPECT_EQ(node.NodeIndent(), 12);
  EXPECT_EQ(print.PageNumSep(), "/");
  EXPECT_EQ(print.DateFormat(), "dd/mm/yyyy");
  EXPECT_EQ(print.Borders(), pbSingle);
  EXPECT_TRUE(print.Centered());
  EXPECT_TRUE(print.UseDisplayFont());
  EXPECT_EQ(html.ImageFolder(), "images");
  EXPECT_EQ(scroll.Delays().InitialDelay(), 1000);
  EXPECT_EQ(scroll.Margins().LeftMargin(), 50);
  EXPECT_EQ(balloon.ReshowDelay(), -1);
  TSearchFooter placed(true);
  EXPECT_EQ(placed.FindNextCaption(), "Find &next");
  EXPECT_EQ(placed.HintHighlight(), "Highlight occurrences");
  TFilterDropDown runtime, designer(true);
  EXPECT_EQ(runtime.TextChecked(), "");
  EXPECT_EQ(designer.TextUnChecked(), "Unchecked");
}

// Each case runs one action and counts the notices it sends. The cases share their objects and run
// in the listed order, so moving or removing one can change what a later one finds.
TEST(GridSettings, NoticesOnlyWhereTheWriterSendsThem) {
  int notices = 0;
  auto count = [&](TObject*) { ++notices; };
  TSearchFooter footer;
  footer.OnChange = count;
  struct Case {
    std::string what;
    std::function<void()> act;
    int expected;
  };
  TBands bands;
  bands.OnChange = count;
  TGridProgressAppearance progress;
  progress.OnChange = count;
  TAutoColor autoColor;
  autoColor.OnChange = count;
  TBalloonSettings balloon;
  balloon.OnEnableChange = count;
  // Writing Steps 11, the default, sends nothing and 12 sends one notice; SetEnable(true) sends
  // one the first time and none the second. The footer's colour notifies even for an equal value.
  // A band colour counts once SetActive(true) has run, which is why the inactive case has to come
  // first.
  std::vector<Case> cases = {
      {"footer Visible unchanged", [&] { footer.SetVisible(false); }, 0},
      {"footer Visible changed", [&] { footer.SetVisible(true); }, 1},
      {"footer Color unchanged still notifies", [&] { footer.SetColor(clWhite); }, 1},
      {"footer font change", [&] { footer.Font().SetStyle(fsBold); }, 1},
      {"footer plain property", [&] { footer.SetSearchColumn(3); }, 0},
      {"bands colour while inactive", [&] { bands.SetPrimaryColor(clRed); }, 0},
      {"bands switched on", [&] { bands.SetActive(true); }, 1},
      {"bands colour while active", [&] { bands.SetSecondaryColor(clBlue); }, 1},
      {"progress unchanged", [&] { progress.SetSteps(11); }, 0},
      {"progress changed", [&] { progress.SetSteps(12); }, 1},
      {"progress copied", [&] { TGridProgressAppearance other; progress.Assign(&other); }, 1},
      {"auto colour through a setting", [&] { autoColor.NegativeNumber().SetTextColor(clRed); }, 1},
      {"balloon enabled", [&] { balloon.SetEnable(true); }, 1},
      {"balloon enabled again", [&] { balloon.SetEnable(true); }, 0},
      {"footer copied", [&] { TSearchFooter other(true); footer.Assign(&other); }, 0},
  };
  for (const Case& c : cases) {
    notices = 0;
    c.act();
    EXPECT_EQ(notices, c.expected) << c.what;
  }
}

TEST(GridSettings, CopiesLeaveOutWhatTheyAreMeantToLeaveOut) {
  TNavigation a, b;
  a.SetAdvanceDirection(adTopBottom);
  a.SetTabAdvanceDirection(adLeftRight);
  a.SetKeepScrollOnSort(true);
  // b gets a different tab direction first, so that its later match with a can come from Assign
  // alone.
  b.SetTabAdvanceDirection(adTopBottomInCol);
  b.Assign(&a);
  EXPECT_EQ(b.AdvanceDirection(), adTopBottom);
  EXPECT_EQ(b.TabAdvanceDirection(), adLeftRight);
  EXPECT_FALSE(b.KeepScrollOnSort());

  // Both switches differ from f2's values, yet f2 keeps its own; the result format set alongside
  // is copied, which shows that Assign did its work.
  TSearchFooter f1, f2;
  f1.SetAutoSearch(false);
  f1.SetSearchFixedCells(true);
  f1.SetResultFormat("%d/%d");
  f2.Assign(&f1);
  EXPECT_TRUE(f2.AutoSearch());
  EXPECT_FALSE(f2.SearchFixedCells());
  EXPECT_EQ(f2.ResultFormat(), "%d/%d");

  TMouseActions m1, m2;
  m1.SetSizeFixedRow(true);
  m1.SetEditOnDblClickOnly(true);
  m1.SetWheelAction(waScroll);
  m1.FixedComboValues().Add("x");
  m2.Assign(&m1);
  EXPECT_FALSE(m2.SizeFixedRow());
  EXPECT_FALSE(m2.EditOnDblClickOnly());
  EXPECT_EQ(m2.WheelAction(), waScroll);
  EXPECT_EQ(m2.FixedComboValues().Count(), 0);

  TBands b1, b2;
  b1.SetPrimaryLength(3);
  b1.SetSecondaryLength(2);
  b1.SetPrint(true);
  b2.Assign(&b1);
  EXPECT_EQ(b2.CycleLength(), 5);
  EXPECT_TRUE(b2.Print());

  THTMLSettings h1, h2;
  h1.SetExportImages(false);
  h1.SetWidth(80);
  h2.Assign(&h1);
  EXPECT_TRUE(h2.ExportImages());
  EXPECT_EQ(h2.Width(), 80);

  THoverButtonsCollection c(nullptr);
  THoverButtonsCollectionItem* i1 = c.Add();
  THoverButtonsCollectionItem* i2 = c.Add();
  EXPECT_EQ(i1->ImageIndex(), -1);
  i1->SetImageIndex(3);
  i1->SetCaption("Go");
  i2->SetImageIndex(5);
  // The caption comes over, but i2 keeps its own image index 5 instead of taking the 3 from i1.
  i2->Assign(i1);
  EXPECT_EQ(i2->Caption(), "Go");
  EXPECT_EQ(i2->ImageIndex(), 5);
  EXPECT_TRUE(c.Updated);
}

TEST(GridSettings, PrintSettingsIgnoreAForeignSourceAndANullFont) {
  TPrintSettings print;
  print.SetJobName("job");
  THTMLSettings html;
  EXPECT_NO_THROW(print.Assign(&html));  // copied as the rest of the family: ignored
  EXPECT_EQ(print.JobName(), "job");
  print.Font().SetName("Courier");
  // A null font is ignored rather than clearing the current one, so Courier stays.
  print.SetFont(nullptr);
  EXPECT_EQ(print.Font().Name(), "Courier");
  TPrintSettings copy;
  print.TitleLines().Add("t");
  copy.Assign(&print);
  EXPECT_EQ(copy.JobName(), "job");
  EXPECT_EQ(copy.Font().Name(), "Courier");
  EXPECT_EQ(copy.TitleLines().Count(), 1);
  print.TitleLines().Add("u");
  EXPECT_EQ(copy.TitleLines().Count(), 1);  // copied, not shared
}

TEST(GridSettings, WritersWithSideRules) {
  HostStage s;
  HostGrid& g = *s.grid;
  TNavigation nav;
  // Switching AdvanceAuto on brings AdvanceOnEnter with it; switching it off takes nothing back.
  nav.SetAdvanceAuto(true);
  EXPECT_TRUE(nav.AdvanceOnEnter());
  nav.SetAdvanceOnEnter(true);
  nav.SetAdvanceAuto(false);
  EXPECT_TRUE(nav.AdvanceOnEnter());

  TMouseActions mouse;
  int repaints = 0;
  mouse.OnSelectionStyleChange = [&](TObject*) { ++repaints; };
  // Switching this on also turns on the disjunct row selection and CheckAllCheck; switching it off
  // leaves the row selection on. Each of the two writes sends one notice, hence 2 repaints.
  mouse.SetHotmailRowSelect(true);
  EXPECT_TRUE(mouse.DisjunctRowSelect());
  EXPECT_TRUE(mouse.CheckAllCheck());
  mouse.SetHotmailRowSelect(false);
  EXPECT_TRUE(mouse.DisjunctRowSelect());
  EXPECT_EQ(repaints, 2);
  mouse.SetDisjunctColSelect(true);  // at run time both stay on
  EXPECT_TRUE(mouse.DisjunctRowSelect());
  // From here on the object is told that it is in the designer, where the disjunct modes exclude
  // one another.
  mouse.IsDesigning = [] { return true; };
  mouse.SetDisjunctCellSelect(true);  // in the designer one clears the others
  EXPECT_FALSE(mouse.DisjunctRowSelect());
  EXPECT_FALSE(mouse.DisjunctColSelect());

  TSyncGrid sync(&g);
  TStringGrid partner(nullptr);
  sync.SetGrid(&partner);
  // The grid that owns the setting is not accepted as its own partner: the write is ignored and
  // the earlier partner stays.
  sync.SetGrid(&g);
  EXPECT_EQ(sync.Grid(), &partner);

  TBands bands;
  // Two primary rows and one secondary row make a cycle of three: rows 1 and 2 are clInfoBk, row 3
  // is clWindow and row 4 starts again. Active is not switched on here; RowColor answers all the
  // same.
  bands.SetPrimaryLength(2);
  const TColor expected[] = {clInfoBk, clInfoBk, clWindow, clInfoBk, clInfoBk, clWindow};
  for (int r = 0; r < 6; ++r) EXPECT_EQ(bands.RowColor(r + 1, 1), expected[r]) << r;

  TControlLook look(&g);
  look.SetControlStyle(csZUV);
  EXPECT_EQ(look.CheckSize(), 16);
  look.SetControlStyle(csTheme);
  EXPECT_EQ(look.CheckSize(), 15);
  look.SetProgressHeight(5);
  look.SetProgressHeight(-1);
  EXPECT_EQ(look.ProgressHeight(), 5);
  look.SetFixedGradientFrom(clRed);
  EXPECT_EQ(g.fixedColors.From, clRed);
  look.SetFixedGradientFrom(clNone);  // stored, but the grid keeps its colour
  EXPECT_EQ(look.FixedGradientFrom(), clNone);
  EXPECT_EQ(g.fixedColors.From, clRed);
  TControlLook copy(&g);
  look.SetFixedGradientHoverFrom(clGray);
  look.SetFixedGradientHoverTo(clWhite);
  // look is at csZUV when it is copied, so copy receives a check size of 16. Setting csTheme on
  // copy afterwards no longer gives 15, as it did on look above. FlatButton is not copied.
  look.SetControlStyle(csZUV);
  look.SetFlatButton(true);
  copy.Assign(&look);
  EXPECT_EQ(copy.FixedGradientHoverFrom(), clGray);
  EXPECT_EQ(copy.FixedGradientHoverTo(), clWhite);
  copy.SetControlStyle(csTheme);
  EXPECT_EQ(copy.CheckSize(), 16);  // read through the source's getter
  EXPECT_FALSE(copy.FlatButton());

  TAutoColor autoColor;
  autoColor.NegativeNumber().SetTextColor(clRed);
  TColor font = clBlack, brush = clWhite;
  // Apply changes the two colours in place. -1.5 is negative and takes the red text colour, while
  // the brush stays clWhite because no other colour was set for it; the 2 below leaves the font
  // black.
  autoColor.Apply(-1.5, font, brush);
  EXPECT_EQ(font, clRed);
  EXPECT_EQ(brush, clWhite);
  font = clBlack;
  autoColor.Apply(2, font, brush);
  EXPECT_EQ(font, clBlack);
}

TEST(GridSettings, SettingsThatAskTheGrid) {
  HostStage s;
  HostGrid& g = *s.grid;
  TSortSettings sort(&g);
  EXPECT_THROW(sort.SetRow(1), EQvGridError);  // one fixed row: only row 0
  // EXPECT_THROW does not look at the message, so the call is repeated here. Without an exception
  // this block would pass silently, which is why the check above is needed too.
  try {
    sort.SetRow(1);
  } catch (const EQvGridError& e) {
    EXPECT_EQ(e.Message(), "Sort row should be smaller than number of fixed rows");
  }
  EXPECT_NO_THROW(sort.SetRow(0));
  // The sort row must be below the number of fixed rows, so with none even row 0 is refused.
  g.SetFixedRows(0);
  EXPECT_THROW(sort.SetRow(0), EQvGridError);

  TCellNode node(&g);
  // With nodes present the column is locked: writing the same 0 passes, writing 2 throws and
  // leaves 0. Without nodes the 2 is taken.
  g.nodes = true;
  EXPECT_NO_THROW(node.SetNodeColumn(0));  // unchanged: no error
  EXPECT_THROW(node.SetNodeColumn(2), EQvGridError);
  EXPECT_EQ(node.NodeColumn(), 0);
  g.nodes = false;
  node.SetNodeColumn(2);
  EXPECT_EQ(node.NodeColumn(), 2);

  TFilterEdit filter(&g);
  g.SetCells(1, 0, "typed");
  filter.SetEnabled(true);
  filter.SetEnabled(false);
  EXPECT_EQ(g.GetCells(1, 0), "");
  EXPECT_EQ(g.calls, (std::vector<std::string>{"filter on", "filter off"}));

  g.calls.clear();
  TColumnSize size(&g);
  // A single stretch column and StretchAll exclude each other: switching the latter on resets the
  // column from 3 to -1. The two writes together ask the grid to stretch once.
  size.SetStretchColumn(3);
  size.SetStretchAll(true);
  EXPECT_EQ(size.StretchColumn(), -1);
  EXPECT_EQ(g.calls, (std::vector<std::string>{"stretch"}));

  g.calls.clear();
  TDragDropSettings drag(&g);
  g.designing = true;
  drag.SetOleDropTarget(true);
  EXPECT_TRUE(g.calls.empty());
  // Set back to false while still designing, so that the first write at run time is a real change.
  // That one registers, the repeated true does nothing, and false revokes.
  drag.SetOleDropTarget(false);
  g.designing = false;
  drag.SetOleDropTarget(true);
  drag.SetOleDropTarget(true);
  drag.SetOleDropTarget(false);
  EXPECT_EQ(g.calls, (std::vector<std::string>{"register", "revoke"}));
}
