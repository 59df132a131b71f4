// Cell painting of the string grid: random cell texts of every kind (plain, numbers, mini-HTML,
// rich text, wide text, formulas, links, multi-line) and random graphic records painted into a
// small grid rendered offscreen, with random looks, alignments, reading direction, search marks,
// filter rows, selection kinds and switches. Nothing may crash
// or hang, and the measured text sizes stay sane.
#include <QApplication>
#include <QImage>
#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/graphics/bitmap.h"
#include "ui/core/cell_text.h"
#include "ui/grid/cell_graphic.h"
#include "ui/grid/grid_options.h"
#include "ui/core/int_list.h"
#include "ui/grid/data_settings.h"
#include "ui/grid/grid_support.h"
#include "ui/grid/interaction_settings.h"
#include "ui/grid/search_panel.h"
#include "ui/grid/string_grid.h"
#include "ui/style/style_if.h"

namespace {

// Turns the fuzzer's bytes into choices, read strictly from front to back. Once they run out,
// Next() returns 0 and Text() an empty string, so the set-up can always finish. It does not copy
// the data, which must outlive it.
class Bytes {
public:
  Bytes(const std::uint8_t* Data, std::size_t Size) : data_(Data), size_(Size) {}
  bool More() const { return pos_ < size_; }
  // One byte is used for each call with a positive Mod: byte 20 with Mod 6 gives 2. A Mod of 0 or
  // less returns 0 without using a byte, which also avoids dividing by zero.
  int Next(int Mod) { return Mod <= 0 ? 0 : (pos_ < size_ ? data_[pos_++] : 0) % Mod; }
  // Shifts the choice down by Range: for Signed(12), byte 30 gives 30 % 25 = 5, then -7. With the
  // input used up the result is -Range, not 0.
  int Signed(int Range) { return Next(2 * Range + 1) - Range; }
  // A length byte comes first, then that many raw bytes, or fewer if the input ends. Zero bytes
  // and bytes above 127 are kept.
  std::string Text(int MaxLen) {
    const int n = Next(MaxLen + 1);
    std::string s;
    for (int i = 0; i < n && More(); ++i) s += static_cast<char>(data_[pos_++]);
    return s;
  }

private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// The body is read before the kind is chosen, so all kinds wrap the same sort of random text, and
// markup or control characters in it are not escaped.
std::string CellText(Bytes& in) {
  std::string body = in.Text(40);
  switch (in.Next(8)) {
    case 0: return body;
    case 1: return "<b>" + body + "</b><br><font color=\"#" + in.Text(6) + "\">" + in.Text(10) + "</font><a href=\"x\">l</a>";
    case 2: return "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs" + std::to_string(in.Next(200)) + " " + body + "\\par}";
    case 3: return EncodeWideCellText(std::u16string(body.begin(), body.end()));
    case 4: return "=" + body;
    case 5: return "http://" + body;
    case 6: return std::to_string(in.Signed(100000)) + (in.Next(2) ? ",5" : ".25");
    default: return body + "\r\n" + in.Text(20) + "\t" + in.Text(10);
  }
}

// Returns a new record that the caller owns until a grid takes it. The enum choices are bounded by
// Next(), while index, angle, error range and value may be negative.
TCellGraphic* Graphic(Bytes& in) {
  auto* g = new TCellGraphic;
  g->SetCellType(static_cast<TCellType>(in.Next(kCellTypeCount)));
  g->SetCellHAlign(static_cast<TCellHAlign>(in.Next(6)));
  g->SetCellVAlign(static_cast<TCellVAlign>(in.Next(6)));
  g->SetCellIndex(in.Signed(70000) * (in.Next(2) ? 1 : 40));
  g->SetCellAngle(in.Signed(400));
  g->SetCellBoolean(in.Next(2) != 0);
  g->SetCellErrFrom(in.Signed(300));
  g->SetCellErrLen(in.Signed(300));
  // Dividing by 7 gives values with long fractions, such as -1000 / 7 = -142.857...
  g->SetCellValue(in.Signed(1000) / 7.0);
  g->SetCellText(in.Next(2) ? "%.1f" : in.Text(8));
  g->SetCellCheckBoxState(static_cast<TCheckBoxState>(in.Next(3)));
  if (in.Next(3) == 0) g->SetCellComment(in.Text(10));
  if (in.Next(2)) g->CellData = std::int32_t{in.Signed(0x7FFFFF)};
  if (in.Next(2)) g->CellIcon = std::int32_t{in.Signed(0x7FFFFF)};
  // Only bitmap cells get a real picture, which replaces any integer put into CellData above. The
  // cast stores the pointer as the base type TGraphic*, and both sides are at least 1 pixel.
  if (g->CellType() == ctBitmap && in.Next(2)) {
    g->CellData = static_cast<TGraphic*>(new TBitmap(1 + in.Next(40), 1 + in.Next(40)));
    g->SetCellCreated(true);
  }
  return g;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // Qt picks its platform plugin while the application object is constructed, so this must be set
  // first. The object is static because widgets need it in every later run.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication app(*argc, *argv);
  return 0;
}

// Draws the grid's settings first, then fills cells until the input is used up, then paints and
// measures. The order of the reads is the input format: a read added or moved gives saved inputs a
// different meaning. The grid is new for each input, so nothing carries over.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes in(data, size);
  // A grid without a form: it renders offscreen all the same.
  auto grid = std::make_unique<TQvStringGrid>(nullptr);
  TQvStringGrid* g = grid.get();
  g->SetScrollBars(ssNone);
  g->SetBounds(0, 0, 240, 120);
  // At least one column and one row, at most 5 by 6; the default sizes below may be 0.
  g->SetColCount(1 + in.Next(5));
  g->SetRowCount(1 + in.Next(6));
  g->SetDefaultColWidth(in.Next(90));
  g->SetDefaultRowHeight(in.Next(40));
  g->Look = static_cast<TGridLook>(in.Next(10));
  g->ControlLook()->SetControlStyle(static_cast<TControlStyle>(in.Next(7)));
  g->AutoNumAlign = in.Next(2);
  g->Multilinecells = in.Next(2);
  g->EnhTextSize = in.Next(2);
  g->URLShow = in.Next(2);
  g->SetWordWrap(in.Next(2));
  g->ZoomStep = in.Signed(12);
  g->SetDefaultAlignment(static_cast<TAlignment>(in.Next(3)));
  g->SetVAlignment(static_cast<TVAlignment>(in.Next(3)));
  if (in.Next(2)) g->Bands()->SetActive(true);
  // Reading direction, search marks, filter rows, selection kinds, row indicator, metro colours.
  g->SetRightToLeft(in.Next(4) == 0);
  if (in.Next(3) == 0) {
    g->SearchFooter()->SetVisible(true);
    g->SearchFooter()->SetAlwaysHighLight(true);
    g->SearchFooter()->SetHighLight(static_cast<THighlightType>(in.Next(2)));
    // Ranges from -1 to 2, so in a one-column grid it can name a column that is not there.
    g->SearchFooter()->SetSearchColumn(in.Next(4) - 1);
    g->SearchPanel()->EditControl()->SetText(in.Text(4));
  }
  if (in.Next(3) == 0) {
    g->SetFilterDropDownAuto(true);
    g->FilterDropDownRow = 0;
    g->FilterEdit()->TypeNames().SetCommaText("a,b,c,d,e,f,g,h,i");
    g->FilterEdit()->SetRow(in.Next(2));
    g->FilterEdit()->SetEnabled(in.Next(2));
    g->Filter()->GetColumnFilter(in.Next(4))->FilterType = static_cast<TFilterType>(in.Next(10));
  }
  switch (in.Next(5)) {
    // Row and column choices are limited by the grid's current counts; the cell key in case 3 uses
    // fixed ranges and may lie outside the grid.
    case 1: g->MouseActions()->SetDisjunctRowSelect(true); g->SetRowSelected(in.Next(g->RowCount()), true); break;
    case 2: g->MouseActions()->SetDisjunctColSelect(true); g->SetColSelected(in.Next(g->ColCount()), true); break;
    case 3:
      g->MouseActions()->SetDisjunctCellSelect(true);
      g->SelectedCells()->Add(TQvStringGrid::SelectedCellKey(in.Next(6), in.Next(7)));
      break;
    case 4: g->MouseRangeSelecting = true; break;
    default: break;
  }
  if (in.Next(4) == 0) g->SetRowIndicator(TBitmap(1 + in.Next(30), 1 + in.Next(30)));
  if (in.Next(5) == 0) g->ApplyMetroStyle(MakeMetroColors(in.Next(2), static_cast<TColor>(in.Signed(0x7FFFFF))));
  // The handler holds a reference to the reader, which is declared before the grid and so is
  // destroyed after it.
  if (in.Next(2)) g->OnGetFloatFormat = [&in](TObject*, int, int, bool&, std::string& F) { F = in.Text(6); };
  while (in.More()) {
    // With 3 columns this gives -1 to 3; the check below drops both ends. Each pass uses at least
    // one byte, so the loop ends even when every position is dropped.
    const int c = in.Next(g->ColCount() + 1) - (in.Next(8) == 0 ? 1 : 0);
    const int r = in.Next(g->RowCount() + 1);
    if (c < 0 || c >= g->ColCount() || r >= g->RowCount()) continue;
    g->SetCells(c, r, CellText(in));
    if (in.Next(3) == 0 && !g->GetCellGraphic(c, r)) {
      TCellGraphic* graphic = Graphic(in);
      g->SetCellGraphic(c, r, graphic);
      // Reading the record back shows whether the grid took it. If not, it is still owned here and
      // must be deleted; if so, deleting it would leave the grid with a dangling pointer.
      if (g->GetCellGraphic(c, r) != graphic) delete graphic;
    }
    // Spans of 1 to 3 are not cut to the grid, so a merge may reach past the last column or row or
    // meet an earlier one.
    if (in.Next(5) == 0) g->MergeCells(c, r, 1 + in.Next(3), 1 + in.Next(3));
  }
  QImage image(240, 120, QImage::Format_RGB32);
  // Paints into an image of the grid's own size without showing a window, after all cells and
  // merges are set.
  g->Widget()->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  for (int r = 0; r < g->RowCount(); ++r)
    for (int c = 0; c < g->ColCount(); ++c) {
      TSize s{0, 0};
      g->GetCellTextExtent(c, r, s, in.Next(2), in.Next(2));
      // Starting from 0, a size must stay between 0 and 1000000 each way; a negative or larger one
      // counts as a failure.
      if (s.cx < 0 || s.cy < 0 || s.cx > 1000000 || s.cy > 1000000) std::abort();
    }
  return 0;
}
