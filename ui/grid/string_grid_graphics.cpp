// The string grid's cell graphics: finding a cell's graphic (the shared row check box of
// check-box rows included), replacing and removing graphics, and the size each kind takes.
#include <algorithm>
#include <cmath>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/image_list.h"
#include "platform/graphics/picture.h"
#include "ui/core/int_list.h"
#include "ui/html/html_picture.h"
#include "ui/grid/cell_graphic.h"
#include "ui/grid/grid_options.h"
#include "ui/grid/graphic_release.h"
#include "ui/grid/grid_paint_state.h"
#include "ui/grid/look_settings.h"
#include "ui/grid/string_grid.h"

namespace {
int Round(double V) { return static_cast<int>(std::lround(V)); }

// Beside its text a graphic takes width from the cell; MeasureCellGraphic counts a picture's width
// for a non-empty cell only in this case.
bool TextBeside(const TBaseCellGraphic& G) {
  return G.CellHAlign() == haBeforeText || G.CellHAlign() == haAfterText;
}
// The counterpart for height: a graphic over or under the text takes height from the cell instead
// of width.
bool TextAboveBelow(const TBaseCellGraphic& G) {
  return G.CellVAlign() == vaUnderText || G.CellVAlign() == vaAboveText;
}

// The picture a bitmap or icon cell shows: an icon cell falls back on its data slot.
const TGraphic* CellPicture(const TBaseCellGraphic& G) {
  const TGraphic* pic = SlotObject<TGraphic>(G.CellType() == ctIcon ? G.CellIcon : G.CellData);
  if (!pic && G.CellType() == ctIcon) pic = SlotObject<TGraphic>(G.CellData);
  return pic;
}

// Width of a radio group's items: side by side each takes its text and 12 pixels, stacked the
// widest does (at least 12).
int RadioItemsWidth(TCanvas& Canvas, const TStrings* Items, bool SideBySide) {
  // A missing list counts as no items. Texts 30 and 50 wide give 42 + 62 = 104 side by side, but
  // 50 + 12 = 62 when stacked.
  const int n = Items ? Items->Count() : 0;
  int w = 0;
  for (int i = 0; i < n; ++i) {
    const int tw = Canvas.TextWidth(Items->Get(i));
    w = SideBySide ? w + tw + 12 : std::max(w, tw);
  }
  return SideBySide ? w : std::max(12, w + 12);
}
}  // namespace

// With HotmailRowSelect on, column 0 has no graphic per cell: one shared object is refilled on
// each call. Its state therefore holds only until the next call, and a caller must neither keep
// nor delete the pointer. Other cells give their stored graphic, or null if it is not a
// TCellGraphic.
TCellGraphic* TQvStringGrid::GetCellGraphicObject(int ACol, int ARow) {
  if (ACol == 0 && mouseActions_->HotmailRowSelect()) {
    if (!rowCheckGraphic_) rowCheckGraphic_ = std::make_unique<TCellGraphic>();
    TCellGraphic& g = *rowCheckGraphic_;
    g.SetCellType(ctRowCheckBox);
    if (ARow == 0) {
      // The box in row 0 sums up the selection: of 9 data rows, 4 selected give angle 1 and an
      // unchecked box, 9 selected give angle 0 and a checked one.
      const int data = RowCount() - TBaseGrid::FixedRows();
      const int selected = GetSelectedRowCount();
      g.SetCellAngle(selected > 0 && selected < data ? 1 : 0);
      g.SetCellBoolean(selected >= data);
    } else {
      g.SetCellAngle(0);
      // Selection is asked by real row, and real rows count the hidden ones too, so the upper
      // bound is the sum of shown and hidden rows.
      const int real = DisplToRealRow(ARow);
      g.SetCellBoolean(real >= 0 && real < RowCount() + HiddenRowCount() && GetRowSelected(SelectionApiRow(real)));
    }
    g.SetCellTransparent(controlLook_->ControlStyle() == csFlat);
    return &g;
  }
  if (ACol < 0 || ARow < 0) return nullptr;
  return dynamic_cast<TCellGraphic*>(GetCellGraphic(ACol, ARow));
}

// Takes a real column; only the repaint needs the displayed one. The result is false when the cell
// has no properties or no graphic, and then nothing is repainted.
bool TQvStringGrid::RemoveCellGraphic(int ACol, int ARow) {
  TCellProperties* p = GetExistingCellProperties(ACol, ARow);
  TObject* g = p ? p->Graphic : nullptr;
  if (!g) return false;
  // Detached before it is deleted, so that the cell never points to a freed graphic.
  p->Graphic = nullptr;
  // A shared virtual or row check box stays its maker's.
  if (CellOwnsGraphic(g)) delete g;
  if (!destroying_) RepaintCell(RealToDisplCol(ACol), ARow);
  return true;
}

// The type is tested first, so a graphic of another type stays in place and the result is false.
bool TQvStringGrid::RemoveCellGraphicOfType(int ACol, int ARow, TCellType CellType) {
  return GetCellType(ACol, ARow) == CellType && RemoveCellGraphic(ACol, ARow);
}

// Puts an empty graphic into the cell and returns it for the caller to fill in. The grid holds it
// from then on; null means that the cell could not take it, so callers must test the result.
TCellGraphic* TQvStringGrid::NewCellGraphic(int ACol, int ARow) {
  auto* g = new TCellGraphic;
  // The cell's old graphic goes, unless it is a shared check box.
  SetCellGraphic(ACol, ARow, g);
  // Reading the cell back is how a refused graphic is noticed, since the setter's outcome is not
  // otherwise looked at here.
  if (!GetCellGraphic(ACol, ARow)) {
    // The cell lies outside the grid: nothing holds the new graphic.
    delete g;
    return nullptr;
  }
  NoteGridMadeGraphic(g);
  // With column 2 hidden, real column 5 is shown at position 4, so that position has to be
  // repainted. Where both numbers agree this extra repaint is left out.
  if (colStates_.HiddenCount() > 0 && RealToDisplCol(ACol) != ACol) RepaintCell(RealToDisplCol(ACol), ARow);
  return g;
}

void TQvStringGrid::GetCellGraphicSize(int ACol, int ARow, TPoint& Size) {
  GetCellGraphicSizeEx(ACol, ARow, Size, 0);
}

void TQvStringGrid::GetCellGraphicSizeEx(int ACol, int ARow, TPoint& Size, int Margin) {
  MeasureCellGraphic(Canvas(), ACol, Size, 1.0, Margin, ARow);
}

// Works out the room a graphic claims next to the cell's text, not the size it is drawn at, which
// GetCellGraphicExtent gives. A width or height of 0 means that it claims nothing in that
// direction. ACol is a real column and is converted for each call that asks for cell geometry.
void TQvStringGrid::MeasureCellGraphic(TCanvas& ACanvas, int ACol, TPoint& Size, double Scale,
                                       int Margin, int ARow) {
  Size = TPoint{0, 0};
  TCellGraphic* g = GetCellGraphicObject(ACol, ARow);
  if (!g) return;
  // Scale is a divisor below, so zero and negative values are replaced by 1.
  if (Scale <= 0) Scale = 1.0;
  const std::string text = GetCells(ACol, ARow);
  const bool empty = text.empty();
  const double dpi = ScaleFactor > 0 ? ScaleFactor : 1.0;
  int w = 0, h = 0;
  // Set by the kinds whose own size must survive the full-alignment stretch at the end.
  bool autoSized = false;
  switch (g->CellType()) {
    case ctBitmap:
    case ctIcon: {
      const TGraphic* pic = CellPicture(*g);
      if (pic) {
        // A 16 by 16 bitmap after a text claims 16 by 0, under a text 0 by 16, and in an empty
        // cell 16 by 16. An icon claims its height in each of these cases.
        if (TextBeside(*g) || empty) w = pic->Width();
        if (g->CellType() == ctIcon || TextAboveBelow(*g) || empty) h = pic->Height();
      }
      break;
    }
    case ctImageList:
    case ctDataImage:
      if (gridImages_) {
        if (TextBeside(*g) || empty) w = gridImages_->Width();
        if (TextAboveBelow(*g) || empty) h = gridImages_->Height();
      }
      break;
    case ctCheckBox:
    case ctDataCheckBox:
    case ctVirtCheckBox:
    case ctRowCheckBox:
    case ctTriStateCheckBox:
      // Half pixels round away from zero: a check size of 15 at a factor of 1.5 is 22.5 and
      // becomes 23.
      w = h = Round(controlLook_->CheckSize() * dpi);
      break;
    case ctRadio: {
      const TStrings* items = SlotObject<TStrings>(g->CellData);
      const int n = items ? items->Count() : 0;
      const int th = ACanvas.TextHeight("gh");
      w = RadioItemsWidth(ACanvas, items, g->CellBoolean());
      // Stacked items take 3 pixels of spacing each: three lines of 13 give 48 at scale 1, while a
      // single one gives 16 either way, the least height allowed.
      h = g->CellBoolean() ? th : std::max(16, Round((th + 3) * n / Scale));
      break;
    }
    case ctImages: {
      const TIntList* list = SlotObject<TIntList>(g->CellData);
      const int n = list ? list->Count() : 0;
      const int iw = gridImages_ ? gridImages_->Width() : 0, ih = gridImages_ ? gridImages_->Height() : 0;
      // CellBoolean lays the images in a row, otherwise in a column: three images of 16 by 16 take
      // 48 by 16 or 16 by 48.
      if (g->CellBoolean()) {
        w = n * iw;
        h = ih;
      } else {
        w = iw;
        h = n * ih;
      }
      break;
    }
    case ctPicture:
    case ctFilePicture: {
      // The picture is fitted into the whole merged cell, less one pixel each way and less the
      // margin in height.
      const TPoint cell = GetMergedCellSize(RealToDisplCol(ACol), ARow);
      TSize fit{0, 0};
      g->FitPictureSize(cell.X - 1, cell.Y - 1 - Margin, fit);
      w = fit.cx;
      h = fit.cy;
      break;
    }
    case ctButton:
    case ctBitButton:
    case ctVirtButton: {
      // CellIndex packs both sizes, width in the low 16 bits and height in the high ones:
      // 0x00140050 is 80 wide and 20 high. The unsigned type keeps the shift from spreading a sign
      // bit.
      const unsigned idx = static_cast<unsigned>(g->CellIndex());
      w = Round((idx & 0xFFFF) * dpi);
      h = Round((idx >> 16) * dpi);
      if (!empty) {
        if (g->CellHAlign() == haCenter) w = 0;
        if (g->CellHAlign() == haFull) w = Round((ACanvas.TextWidth(g->CellText()) + 4) / Scale);
        if (!TextAboveBelow(*g) && !TextBeside(*g)) h = 0;
        if (TextAboveBelow(*g)) w = 0;
      } else if (g->CellHAlign() == haFull) {
        w = Round((ACanvas.TextWidth(g->CellText()) + 8) / Scale);
        // A full-width button with a caption in an empty cell keeps the caption's width plus 8;
        // without a caption it is stretched to the cell below.
        autoSized = !g->CellText().empty();
      }
      break;
    }
    case ctProgressPie: w = h = 20; break;
    case ctRadioButton: w = h = controlLook_->RadioSize(); break;
    case ctShape: w = h = DefaultRowHeight() - 4; break;
    case ctRating:
      // Each unit of CellAngle takes 18 pixels, so 5 gives a width of 90.
      w = g->CellAngle() * 18;
      h = 16;
      autoSized = true;
      break;
    case ctInterface:
      InterfaceGraphicSize(*g, RealToDisplCol(ACol), ARow, w, h);
      break;
    case ctDataPicture: {
      const TPoint cell = GetMergedCellSize(RealToDisplCol(ACol), ARow);
      DataPictureSize(*g, text, cell.X - 1, cell.Y - 1 - Margin, w, h);
      break;
    }
    default: break;
  }
  if (!autoSized) {
    // Full alignment replaces the measured size by that of the merged cell, separately for height
    // and width.
    const TRect r = GetMergedCellRect(RealToDisplCol(ACol), ARow);
    if (g->CellVAlign() == vaFull) h = r.Bottom - r.Top;
    if (g->CellHAlign() == haFull) w = r.Right - r.Left;
  }
  Size = TPoint{w, h};
}

// --- queries of painting: the error span and the cell scroll bar

void TQvStringGrid::GetCellErrorRange(int ACol, int ARow, int& ErrFrom, int& ErrLen) {
  // Both values are 0 when the cell has no graphic, the same as for an empty range.
  const auto* g = dynamic_cast<const TCellGraphic*>(GetCellGraphic(ACol, ARow));
  ErrFrom = g ? g->CellErrFrom() : 0;
  ErrLen = g ? g->CellErrLen() : 0;
}

bool TQvStringGrid::IsScrollBarCell(int ACol, int ARow) {
  const auto* g = dynamic_cast<const TCellGraphic*>(GetCellGraphic(ACol, ARow));
  return g && g->CellType() == ctScrollbar;
}

namespace {
// In a merged area the base cell is looked up first, so any of its cells finds the scroll bar.
// Null stands for a cell with no graphic or with one of another type.
const TCellGraphic* ScrollBarGraphic(TQvStringGrid& Grid, int ACol, int ARow) {
  const TPoint base = Grid.GetBaseCell(ACol, ARow);
  const auto* g = dynamic_cast<const TCellGraphic*>(Grid.GetCellGraphic(base.X, base.Y));
  return g && g->CellType() == ctScrollbar ? g : nullptr;
}
}  // namespace

int TQvStringGrid::GetCellScrollBarPosition(int ACol, int ARow) {
  const TCellGraphic* g = ScrollBarGraphic(*this, ACol, ARow);
  return g ? g->CellIndex() : -1;
}

// A scroll bar borrows general fields: CellIndex is its position, CellAngle its page and
// CellErrFrom its limit. GetCellErrorRange on such a cell thus returns the limit as the error
// start. Without a scroll bar both results are -1.
void TQvStringGrid::GetCellScrollBarRange(int ACol, int ARow, int& Page, int& Limit) {
  const TCellGraphic* g = ScrollBarGraphic(*this, ACol, ARow);
  Page = g ? g->CellAngle() : -1;
  Limit = g ? g->CellErrFrom() : -1;
}

// Bitmaps and icons sort by the address of their object: cells sharing one picture come together,
// but the order between different pictures has no meaning. Image list cells sort by index, and
// everything else gives -1.
std::intptr_t TQvStringGrid::GetGraphicSortValue(int ACol, int ARow) {
  const auto* g = dynamic_cast<const TCellGraphic*>(GetCellGraphic(ACol, ARow));
  if (!g) return -1;
  switch (g->CellType()) {
    case ctBitmap: return reinterpret_cast<std::intptr_t>(SlotObject<TGraphic>(g->CellData));
    case ctIcon: return reinterpret_cast<std::intptr_t>(SlotObject<TGraphic>(g->CellIcon));
    case ctImageList: return g->CellIndex();
    default: return -1;
  }
}

// Takes a displayed column, whereas GetCellScrollBarPosition passes its column on unconverted. The
// repaint goes to the base cell, converted back to its displayed column.
void TQvStringGrid::SetCellScrollBarPosition(int ACol, int ARow, int Position) {
  const int real = DisplToRealCol(ACol);
  auto* g = const_cast<TCellGraphic*>(ScrollBarGraphic(*this, real, ARow));
  if (!g) return;
  g->SetCellIndex(Position);
  const TPoint base = GetBaseCell(real, ARow);
  RepaintCell(RealToDisplCol(base.X), base.Y);
}

void TQvStringGrid::SetCellScrollBarRange(int ACol, int ARow, int Page, int Limit) {
  auto* g = const_cast<TCellGraphic*>(ScrollBarGraphic(*this, DisplToRealCol(ACol), ARow));
  if (!g) return;
  g->SetCellAngle(Page);
  g->SetCellErrFrom(Limit);
}

bool TQvStringGrid::IsTextScrollBarCell(int ACol, int ARow) {
  const TCellGraphic* g = ScrollBarGraphic(*this, DisplToRealCol(ACol), ARow);
  return g && g->CellBoolean();
}

void TQvStringGrid::InterfaceGraphicSize(TBaseCellGraphic& Graphic, int ADisplCol, int ARow, int& W, int& H) {
  W = H = 0;
  if (IGridCellDraw* drawer = SlotObject<IGridCellDraw>(Graphic.CellData)) {
    W = drawer->GetWidth();
    H = drawer->GetHeight();
  }
  // Without a size of its own the drawing takes the whole (merged) cell.
  if (W == 0 || H == 0) {
    const TPoint cell = GetMergedCellSize(ADisplCol, ARow);
    W = cell.X;
    H = cell.Y;
  }
}

// Name is the cell's text, used as key into the picture container. Without a container or a
// picture of that name the size stays 0 by 0.
void TQvStringGrid::DataPictureSize(TBaseCellGraphic& Graphic, const std::string& Name, int AvailWidth,
                                    int AvailHeight, int& W, int& H) {
  W = H = 0;
  if (!pictureContainer_) return;
  const TPicture* picture = pictureContainer_->BitmapByName(Name);
  if (!picture) return;
  TSize fit{0, 0};
  Graphic.FitPictureSize(picture->Width(), picture->Height(), AvailWidth, AvailHeight, fit);
  W = fit.cx;
  H = fit.cy;
}

// Gives a graphic's full size whatever the cell's text and alignment, unlike MeasureCellGraphic.
// Width and Height bound only the fitted picture kinds; the others ignore them.
void TQvStringGrid::GetCellGraphicExtent(int ACol, int ARow, TPoint& Size, int Width, int Height) {
  Size = TPoint{0, 0};
  TCellGraphic* g = GetCellGraphicObject(ACol, ARow);
  if (!g) return;
  const std::string text = GetCells(ACol, ARow);
  const int displCol = RealToDisplCol(ACol);
  TCanvas& canvas = Canvas();
  int w = 0, h = 0;
  switch (g->CellType()) {
    case ctBitmap:
    case ctIcon: {
      const TGraphic* pic = CellPicture(*g);
      if (pic) {
        w = pic->Width();
        h = pic->Height();
      }
      break;
    }
    case ctImageList:
    case ctDataImage:
      if (gridImages_) {
        w = gridImages_->Width();
        h = gridImages_->Height();
      }
      break;
    case ctNode:
    case ctProgressPie: w = h = 20; break;
    case ctRadio: {
      const TStrings* items = SlotObject<TStrings>(g->CellData);
      const int n = items ? items->Count() : 0;
      const int th = canvas.TextHeight("gh");
      w = RadioItemsWidth(canvas, items, g->CellBoolean());
      // Plain line heights without spacing or minimum: three lines of 13 give 39, where
      // MeasureCellGraphic gives 48.
      h = g->CellBoolean() ? th : th * n;
      break;
    }
    case ctPicture:
    case ctFilePicture: {
      TSize fit{0, 0};
      g->FitPictureSize(Width, Height, fit);
      w = fit.cx;
      h = fit.cy;
      break;
    }
    case ctProgress:
    case ctXPProgress:
      // Progress bars fill their cell; the width is read by displayed column.
      w = ColWidths(displCol);
      h = RowHeights(ARow);
      break;
    case ctButton:
    case ctBitButton:
    case ctVirtButton: {
      const unsigned idx = static_cast<unsigned>(g->CellIndex());
      w = static_cast<int>(idx & 0xFFFF);
      h = static_cast<int>(idx >> 16);
      break;
    }
    // Follows the row's actual height, less the text offset above and below.
    case ctShape: w = h = RowHeights(ARow) - 2 * kTextOffset.Y; break;
    case ctInterface: InterfaceGraphicSize(*g, displCol, ARow, w, h); break;
    case ctDataPicture: DataPictureSize(*g, text, Width, Height, w, h); break;
    case ctCheckBox:
    case ctDataCheckBox:
    case ctVirtCheckBox:
    case ctRowCheckBox:
    case ctTriStateCheckBox:
      w = h = Round(controlLook_->CheckSize() * (ScaleFactor > 0 ? ScaleFactor : 1.0));
      break;
    case ctImages: {
      const TIntList* list = SlotObject<TIntList>(g->CellData);
      const int n = list ? list->Count() : 0;
      const int iw = gridImages_ ? gridImages_->Width() : 0, ih = gridImages_ ? gridImages_->Height() : 0;
      w = g->CellBoolean() ? n * iw : iw;
      h = g->CellBoolean() ? ih : n * ih;
      break;
    }
    case ctRadioButton: w = h = controlLook_->RadioSize(); break;
    case ctRating:
      w = g->CellAngle() * 18;
      h = 16;
      break;
    default: break;
  }
  Size = TPoint{w, h};
}
