// The string grid as a drop target: registration by its drag-and-drop settings, acceptance and
// drop arrows while dragging over its cells, and what each kind of drop does to the grid.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "platform/gui/cursor_pos.h"
#include "platform/gui/forms.h"
#include "platform/gui/qt/ole_drag_drop.h"
#include "tests/support/grid_data_scope.h"
#include "tests/support/ui_rig.h"
#include "ui/core/arrow_window.h"
#include "ui/core/drag_drop.h"
#include "ui/grid/grid_drop_target.h"
#include "ui/grid/grid_editing.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/grid_parts.h"
#include "ui/grid/header_drag_button.h"
#include "ui/grid/interaction_settings.h"
#include "ui/grid/string_grid.h"

namespace {

// Records what the data features are asked to place.
class TDropData : public TGridDataServices {
public:
  TDropData(TBaseGrid& Grid, std::vector<std::string>& Log) : TGridDataServices(&Grid), log_(Log) {}
  void PasteTextAt(int ACol, int ARow, const std::string& Text) override {
    log_.push_back("paste " + std::to_string(ACol) + "," + std::to_string(ARow) + ":" + Text);
  }
  void LoadCellsFromStream(TStream& Stream, int ACol, int ARow) override {
    std::string bytes(static_cast<std::size_t>(Stream.Size() - Stream.Position()), '\0');
    Stream.Read(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    log_.push_back("cells " + std::to_string(ACol) + "," + std::to_string(ARow) + ":" + bytes);
  }
  void ImportCSV(const std::string& Name) override { log_.push_back("csv " + Name); }
  void ImportWorkbook(const std::string& Name) override { log_.push_back("xls " + Name); }

private:
  std::vector<std::string>& log_;
};

// A form with a 5 x 10 grid (one fixed row and column, 64 x 22 cells), registered as a drop
// target.
struct DropStage {
  std::vector<std::string> log;
  GridDataServicesScope scope{[this](TBaseGrid& Grid) { return std::make_unique<TDropData>(Grid, log); }};
  TForm form{nullptr};
  TQvStringGrid* grid;
  DropStage() {
    RegisterDragFormats();
    form.SetBounds(0, 0, 500, 400);
    grid = new TQvStringGrid(&form);
    grid->SetParent(&form);
    grid->SetBounds(0, 0, 400, 300);
    grid->SetColCount(5);
    grid->SetRowCount(10);
    grid->SetFixedRows(1);
    grid->SetFixedCols(1);
    grid->SetDefaultColWidth(64);
    grid->SetDefaultRowHeight(22);
    // A grid takes dropped texts and cells as it takes pasted ones: while it edits.
    grid->SetOptions(grid->Options() | goEditing);
    form.Show();
    grid->DragDropSettings()->SetOleDropTarget(true);
  }
  ~DropStage() { SetAllowRTFDrop(false); }
  QWidget* Widget() { return grid->Widget(); }
  // The middle of a cell in grid coordinates.
  QPoint At(int ACol, int ARow) {
    const TRect r = grid->CellRect(ACol, ARow);
    return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  }
  // Enter and move at a point; whether the move was accepted.
  bool DragTo(QMimeData& Mime, QPoint P) {
    const Qt::DropActions possible = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QDragEnterEvent enter(P, possible, &Mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Widget(), &enter);
    QDragMoveEvent move(P, possible, &Mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Widget(), &move);
    return move.isAccepted();
  }
  bool DropAt(QMimeData& Mime, QPoint P) {
    DragTo(Mime, P);
    QDropEvent drop(QPointF(P), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &Mime, Qt::NoButton,
                    Qt::NoModifier);
    QApplication::sendEvent(Widget(), &drop);
    return drop.isAccepted();
  }
  bool ArrowShown(int Direction) { return grid->ArrowWindow(Direction)->Visible(); }
};

QString Mime(CLIPFORMAT Format) { return QString::fromStdString(DragFormatMimeType(Format)); }

TEST(GridDropTarget, RegisteredWhileTheSettingIsOn) {
  TForm form(nullptr);
  auto* grid = new TQvStringGrid(&form);
  grid->SetParent(&form);
  EXPECT_EQ(RegisteredDropTarget(grid), nullptr);
  grid->DragDropSettings()->SetOleDropTarget(true);
  ASSERT_NE(grid->DropTarget(), nullptr);
  EXPECT_EQ(RegisteredDropTarget(grid).get(), grid->DropTarget());
  EXPECT_EQ(grid->DropTarget()->Grid(), grid);
  EXPECT_TRUE(grid->DragDropSettings()->DropTargetRegistered());
  grid->DragDropSettings()->SetOleDropTarget(false);
  EXPECT_EQ(RegisteredDropTarget(grid), nullptr);
  // The accept settings reach the target.
  grid->DragDropSettings()->SetOleAcceptText(false);
  grid->DragDropSettings()->SetOleDropTarget(true);
  EXPECT_FALSE(grid->DropTarget()->AcceptText());
  EXPECT_TRUE(grid->DropTarget()->AcceptFiles());
  // A grid freed while registered leaves no registration behind.
  delete grid;
  auto* next = new TQvStringGrid(&form);
  next->SetParent(&form);
  next->DragDropSettings()->SetOleDropTarget(true);
  EXPECT_TRUE(next->DragDropSettings()->DropTargetRegistered());
}

TEST(GridDropTarget, AcceptanceAndArrowsWhileDragging) {
  const TDragFormats& f = DragFormats();
  struct Case {
    const char* name;
    std::function<void(QMimeData&)> offer;
    std::function<void(DropStage&)> setup;
    int col, row;  // -1: below the last row
    bool accepted;
    bool rowArrow, columnArrows;
  };
  auto text = [](QMimeData& m) { m.setText("a\tb"); };
  const std::vector<Case> cases = {
      {"text on a data cell", text, nullptr, 2, 3, true, true, false},
      {"text on the fixed row", text, nullptr, 2, 0, false, false, false},
      {"text below the rows", text, nullptr, 2, -1, false, false, false},
      {"text appended below the rows", text,
       [](DropStage& s) {
         s.grid->DragDropSettings()->SetOleEntireRows(true);
         s.grid->DragDropSettings()->SetOleAppendRows(true);
       },
       2, -1, true, true, false},
      {"URL on the fixed row", [](QMimeData& m) { m.setUrls({QUrl("http://host/")}); }, nullptr, 2, 0, true, true,
       false},
      {"vetoed by the event", text,
       [](DropStage& s) { s.grid->OnOleDragOver = [](TObject*, int, int, bool& Allow) { Allow = false; }; }, 2, 3,
       false, false, false},
      {"column on the header", [&](QMimeData& m) { m.setData(Mime(f.Col), QByteArray("\x01\0\0\0", 4)); },
       [](DropStage& s) { s.grid->DropTarget()->SetAcceptCols(true); }, 3, 0, true, false, true},
      {"column on a data cell", [&](QMimeData& m) { m.setData(Mime(f.Col), QByteArray("\x01\0\0\0", 4)); },
       [](DropStage& s) { s.grid->DropTarget()->SetAcceptCols(true); }, 3, 4, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DropStage stage;
    if (c.setup) c.setup(stage);
    QMimeData mime;
    c.offer(mime);
    int seenRow = -2;
    auto veto = stage.grid->OnOleDragOver;
    stage.grid->OnOleDragOver = [&](TObject* s, int ARow, int ACol, bool& Allow) {
      seenRow = ARow;
      if (veto) veto(s, ARow, ACol, Allow);
    };
    const QPoint p = c.row >= 0 ? stage.At(c.col, c.row)
                                : QPoint(stage.At(c.col, 9).x(), stage.grid->CellRect(c.col, 9).Bottom + 10);
    EXPECT_EQ(stage.DragTo(mime, p), c.accepted);
    EXPECT_EQ(seenRow, c.row >= 0 ? c.row : (c.accepted ? 9 : -1));
    EXPECT_EQ(stage.ArrowShown(2), c.rowArrow);
    EXPECT_EQ(stage.ArrowShown(1), c.columnArrows);
    EXPECT_EQ(stage.ArrowShown(0), c.columnArrows);
    QDragLeaveEvent leave;
    QApplication::sendEvent(stage.Widget(), &leave);
    EXPECT_FALSE(stage.ArrowShown(0) || stage.ArrowShown(1) || stage.ArrowShown(2));
  }
}

TEST(GridDropTarget, TextDropPastesAtTheCellAndSelectsTheBlock) {
  DropStage stage;
  TQvStringGrid& g = *stage.grid;
  std::vector<std::string> events;
  g.OnOleDrop = [&](TObject*, int ARow, int ACol, const std::string& Data, bool&) {
    events.push_back("drop " + std::to_string(ACol) + "," + std::to_string(ARow) + ":" + Data);
  };
  TGridRect dropped{};
  g.OnOleDropped = [&](TObject*, const TGridRect& R) { dropped = R; };
  QMimeData mime;
  mime.setText("a\tb\tc\r\nd\te\r\n");
  EXPECT_TRUE(stage.DropAt(mime, stage.At(2, 3)));
  EXPECT_EQ(events, (std::vector<std::string>{"drop 2,3:a\tb\tc\r\nd\te\r\n"}));
  EXPECT_EQ(stage.log, (std::vector<std::string>{"paste 2,3:a\tb\tc\r\nd\te\r\n"}));
  EXPECT_EQ(dropped.Left, 2);
  EXPECT_EQ(dropped.Top, 3);
  EXPECT_EQ(dropped.Right, 4);
  EXPECT_EQ(dropped.Bottom, 4);
  EXPECT_EQ(g.Selection().Top, 3);
  EXPECT_EQ(g.Selection().Bottom, 4);

  // With row insertion the block's rows are made first, pushing the old rows down.
  stage.log.clear();
  g.DragDropSettings()->SetOleInsertRows(true);
  g.SetCells(1, 5, "stays");
  EXPECT_TRUE(stage.DropAt(mime, stage.At(1, 5)));
  EXPECT_EQ(g.RowCount(), 12);
  EXPECT_EQ(g.GetCells(1, 7), "stays");

  // Refused by the event: nothing placed, the drop refused.
  stage.log.clear();
  g.OnOleDrop = [](TObject*, int, int, const std::string&, bool& Allow) { Allow = false; };
  EXPECT_FALSE(stage.DropAt(mime, stage.At(2, 3)));
  EXPECT_TRUE(stage.log.empty());
  EXPECT_EQ(g.RowCount(), 12);
}

TEST(GridDropTarget, UrlRichTextFilesAndColumns) {
  const TDragFormats& f = DragFormats();
  DropStage stage;
  TQvStringGrid& g = *stage.grid;

  g.SetOptions(g.Options() | goEditing);
  QMimeData url;
  url.setUrls({QUrl("http://host/a")});
  int urlRow = -1;
  g.OnOleDropURL = [&](TObject*, int ARow, int, const std::string&, bool&) { urlRow = ARow; };
  EXPECT_TRUE(stage.DropAt(url, stage.At(2, 3)));
  EXPECT_EQ(urlRow, 3);
  EXPECT_EQ(g.GetCells(2, 3), "http://host/a");

  g.DragDropSettings()->SetOleDropRTF(true);
  QMimeData rtf;
  rtf.setText("plain");
  rtf.setData("text/rtf", "{\\rtf1 x}");
  EXPECT_TRUE(stage.DropAt(rtf, stage.At(3, 4)));
  EXPECT_EQ(g.GetCells(3, 4), "{\\rtf1 x}");
  // Like a paste: not into a read-only cell, nothing without editing.
  g.GetCellProperties(2, 2)->ReadOnly = true;
  EXPECT_TRUE(stage.DropAt(rtf, stage.At(2, 2)));
  EXPECT_EQ(g.GetCells(2, 2), "");
  g.SetOptions(g.Options() & ~goEditing);
  EXPECT_TRUE(stage.DropAt(url, stage.At(2, 5)));
  EXPECT_EQ(g.GetCells(2, 5), "");

  std::vector<std::string> events;
  g.OnOleDropFile = [&](TObject*, int, int, const std::string& Name, bool&) { events.push_back("file " + Name); };
  g.OnOleDropFiles = [&](TObject*, int, int, TStrings* Files) {
    events.push_back("files " + std::to_string(Files->Count()));
  };
  g.OnOleDrop = [&](TObject*, int ARow, int ACol, const std::string& Name, bool&) {
    events.push_back("drop " + std::to_string(ACol) + "," + std::to_string(ARow) + " " + Name);
  };
  QMimeData one;
  one.setUrls({QUrl::fromLocalFile("/tmp/tabelle.csv")});
  EXPECT_TRUE(stage.DropAt(one, stage.At(1, 1)));
  QMimeData two;
  two.setUrls({QUrl::fromLocalFile("/tmp/a.txt"), QUrl::fromLocalFile("/tmp/b.txt")});
  EXPECT_TRUE(stage.DropAt(two, stage.At(1, 1)));
  // A file is typed by its extension only, and imported once.
  QMimeData both;
  both.setUrls({QUrl::fromLocalFile("/tmp/data.csv.xls")});
  EXPECT_TRUE(stage.DropAt(both, stage.At(1, 1)));
  QMimeData neither;
  neither.setUrls({QUrl::fromLocalFile("/tmp/x.csv.bak")});
  EXPECT_TRUE(stage.DropAt(neither, stage.At(1, 1)));
  EXPECT_EQ(events, (std::vector<std::string>{"file /tmp/tabelle.csv", "drop -1,-1 /tmp/tabelle.csv", "files 2",
                                              "file /tmp/data.csv.xls", "drop -1,-1 /tmp/data.csv.xls",
                                              "file /tmp/x.csv.bak"}));
  EXPECT_EQ(stage.log, (std::vector<std::string>{"csv /tmp/tabelle.csv", "xls /tmp/data.csv.xls"}));

  // A dragged column moves to the column dropped on with reordering on.
  for (int c = 0; c < g.ColCount(); ++c) g.SetCells(c, 0, "H" + std::to_string(c));
  g.DropTarget()->SetAcceptCols(true);
  g.DragDropSettings()->SetOleColumnReorder(true);
  int dropCol = -1;
  g.OnOleDropCol = [&](TObject*, int, int ACol, int) { dropCol = ACol; };
  QMimeData col;
  col.setData(Mime(f.Col), QByteArray("\x01\0\0\0", 4));
  EXPECT_TRUE(stage.DropAt(col, stage.At(3, 0)));
  EXPECT_EQ(dropCol, 3);
  EXPECT_EQ(g.GetCells(3, 0), "H1");
  EXPECT_EQ(g.GetCells(1, 0), "H2");
}

// A grid's cell stream is loaded at the cell under the point (column 0 with whole rows; below the
// last row with appending: its first data column); a workbook file is imported.
TEST(GridDropTarget, CellStreamsLoadAtTheCellAndWorkbooksImport) {
  const TDragFormats& f = DragFormats();
  DropStage stage;
  TQvStringGrid& g = *stage.grid;
  int droppedTop = -1;
  g.OnOleDropped = [&](TObject*, const TGridRect& R) { droppedTop = R.Top; };
  QMimeData cells;
  cells.setText("not this");
  cells.setData(Mime(f.Cells), QByteArray("\x03\0\0\0abc", 7));
  EXPECT_TRUE(stage.DropAt(cells, stage.At(2, 3)));
  g.DragDropSettings()->SetOleEntireRows(true);
  EXPECT_TRUE(stage.DropAt(cells, stage.At(2, 4)));
  g.DragDropSettings()->SetOleAppendRows(true);
  EXPECT_TRUE(stage.DropAt(cells, QPoint(stage.At(2, 9).x(), g.CellRect(2, 9).Bottom + 10)));
  EXPECT_EQ(stage.log, (std::vector<std::string>{"cells 2,3:abc", "cells 0,4:abc", "cells 1,9:abc"}));
  EXPECT_EQ(droppedTop, g.Selection().Top);

  stage.log.clear();
  QMimeData book;
  book.setUrls({QUrl::fromLocalFile("/tmp/Mappe.XLSX")});
  EXPECT_TRUE(stage.DropAt(book, stage.At(1, 1)));
  EXPECT_EQ(stage.log, (std::vector<std::string>{"xls /tmp/Mappe.XLSX"}));
}

// A column dragged out of the grid by its drop source through a scripted drag lands on the grid's
// own target; a cancelled drag reports DRAGDROP_S_CANCEL and moves nothing.
TEST(GridDropTarget, ColumnDragFromTheGridsDropSource) {
  DropStage stage;
  TQvStringGrid& g = *stage.grid;
  for (int c = 0; c < g.ColCount(); ++c) g.SetCells(c, 0, "H" + std::to_string(c));
  g.DropTarget()->SetAcceptCols(true);
  g.DragDropSettings()->SetOleColumnReorder(true);
  auto session = std::make_shared<TScriptedDragSession>();
  const std::shared_ptr<TDragSession> old = SetDragSession(session);
  const TPoint header = g.ClientToScreen(TPoint{stage.At(3, 0).x(), stage.At(3, 0).y()});
  session->During = [&](const std::shared_ptr<IDataObject>& Data) {
    if (session->EndEffect == DROPEFFECT_NONE) return;
    DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    g.DropTarget()->DragEnter(Data, MK_LBUTTON, POINTL{header.X, header.Y}, effect);
    g.DropTarget()->Drop(Data, 0, POINTL{header.X, header.Y}, effect);
  };
  auto source = std::make_shared<TGridDropSource>(&g);
  EXPECT_EQ(source->Grid(), &g);
  DWORD effect = 99;
  session->FeedbackEffects = {DROPEFFECT_MOVE, DROPEFFECT_NONE};
  EXPECT_EQ(StartColumnDragDrop(source, 1, DROPEFFECT_COPY | DROPEFFECT_MOVE, effect), DRAGDROP_S_CANCEL);
  EXPECT_EQ(effect, DROPEFFECT_NONE);
  EXPECT_EQ(g.GetCells(1, 0), "H1");
  session->FeedbackEffects = {DROPEFFECT_MOVE};
  session->EndEffect = DROPEFFECT_MOVE;
  EXPECT_EQ(StartColumnDragDrop(source, 1, DROPEFFECT_COPY | DROPEFFECT_MOVE, effect), DRAGDROP_S_DROP);
  EXPECT_EQ(effect, DROPEFFECT_MOVE);
  EXPECT_EQ(g.GetCells(3, 0), "H1");
  SetDragSession(old);
}

TEST(GridDropTarget, TextDimensions) {
  struct Case {
    std::string text;
    int columns, rows;
  };
  const Case cases[] = {
      {"", 0, 0},
      {"a", 1, 0},
      {"a\tb\tc", 3, 0},
      {"a\r\nb\tc\r\n", 2, 1},  // the empty part after the last break does not count
      {"a\rb\rc", 1, 2},        // CR alone ends a line
      {"a\nb\tc\n", 2, 1},      // so does LF alone
      {"\r\na", 1, 1},          // an empty first line counts
      {"a\r\n\r\nb", 1, 1},     // an empty line after a counted one does not
      {"\"x\r\ny\tz\"\tw\r\nv", 2, 1},  // a quoted field holds its line break and TAB
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    int columns = -1, rows = -1;
    GetTextDimensions(c.text, columns, rows);
    EXPECT_EQ(columns, c.columns);
    EXPECT_EQ(rows, c.rows);
  }
}

// The grid's drop source: copy and move effects are remembered; each turn of the drag moves the
// picture of the dragged cells to 4 pixels right of and below the cursor (with ShowCells and a
// picture), else the header button's bottom left corner to the cursor; the end of the drag frees
// the picture.
class TImageEditing : public TGridEditing {
public:
  TImageEditing(TQvStringGrid& Grid, std::vector<std::string>& Log, bool& HasImage)
      : TGridEditing(Grid), log_(Log), hasImage_(HasImage) {}
  bool PlaceDragImage(TPoint At) override {
    if (hasImage_) log_.push_back("image " + std::to_string(At.X) + "," + std::to_string(At.Y));
    return hasImage_;
  }
  void FreeDragImage() override {
    log_.push_back("free");
    hasImage_ = false;
  }

private:
  std::vector<std::string>& log_;
  bool& hasImage_;
};

TEST(GridDropSource, EffectsAndWhatFollowsTheCursor) {
  std::vector<std::string> log;
  bool hasImage = true;
  RegisterGridEditing([&](TQvStringGrid& G) { return std::make_unique<TImageEditing>(G, log, hasImage); });
  DropStage stage;
  RegisterGridEditing(nullptr);
  TQvStringGrid& g = *stage.grid;
  TGridDropSource source(&g);
  source.GiveFeedback(DROPEFFECT_MOVE);
  source.GiveFeedback(DROPEFFECT_LINK);
  EXPECT_EQ(source.LastEffect(), DWORD(DROPEFFECT_MOVE));
  source.GiveFeedback(DROPEFFECT_COPY);
  EXPECT_EQ(source.LastEffect(), DWORD(DROPEFFECT_COPY));

  const TPoint cursor = GetCursorPos();
  const std::string image = "image " + std::to_string(cursor.X + 4) + "," + std::to_string(cursor.Y + 4);
  EXPECT_EQ(source.QueryContinueDrag(false, MK_LBUTTON), S_OK);
  EXPECT_EQ(log, (std::vector<std::string>{image}));
  // The button goes, and the picture is freed, when the drag ends; then the header button follows.
  THeaderDragButton* button = g.HeaderDragButton();
  ASSERT_NE(button, nullptr);
  button->SetBounds(0, 0, 60, 20);
  button->Show();
  log.clear();
  EXPECT_EQ(source.QueryContinueDrag(false, 0), DRAGDROP_S_DROP);
  EXPECT_EQ(log, (std::vector<std::string>{"free"}));
  EXPECT_EQ(button->Left(), cursor.X);
  EXPECT_EQ(button->Top() + button->Height(), cursor.Y);
  // Without ShowCells the picture is neither moved nor freed.
  hasImage = true;
  g.DragDropSettings()->SetShowCells(false);
  log.clear();
  EXPECT_EQ(source.QueryContinueDrag(true, 0), DRAGDROP_S_CANCEL);
  EXPECT_TRUE(log.empty());
}

}  // namespace
