// The graphic record of a grid cell: what the cell shows beside its text (bitmap, icon, check
// box, radio group, node, progress bar, picture, button, shape, rating, ...), where in the cell,
// and the few values and objects that kind needs. The record owns its objects only as its kind
// says (see the destructor); painting and hit tests read its fields.
#pragma once

#include "platform/base/persistent.h"
#include "platform/graphics/graphics.h"
#include "platform/gui/stdctrls.h"  // TCheckBoxState

#include <atomic>
#include <cstdint>
#include <string>
#include <variant>

class TCanvas;
class TQvStringGrid;
class TGraphic;
class TPicture;
class TStrings;
class TIntList;
class TFilePicture;

enum TCellType : int {
  ctBitmap, ctIcon, ctNone, ctImageList, ctCheckBox, ctDataCheckBox, ctRotated, ctDataImage,
  ctNode, ctRadio, ctEmpty, ctImages, ctPicture, ctFilePicture, ctValue, ctProgress, ctComment,
  ctButton, ctBitButton, ctVirtCheckBox, ctRowCheckBox, ctProgressPie, ctSummary,
  ctRangeIndicator, ctXPProgress, ctInterface, ctScrollbar, ctRadioButton, ctBalloon, ctShape,
  ctRating, ctTriStateCheckBox, ctExpand, ctDataPicture, ctVirtButton,
};
inline constexpr int kCellTypeCount = 35;

// A set of cell types, one bit per ordinal.
class TCellTypes {
public:
  constexpr TCellTypes() = default;
  constexpr TCellTypes(std::initializer_list<TCellType> types) {
    for (TCellType t : types) bits_ |= Bit(t);
  }
  constexpr bool Contains(TCellType t) const { return (bits_ & Bit(t)) != 0; }
  constexpr TCellTypes& Include(TCellType t) { bits_ |= Bit(t); return *this; }
  constexpr TCellTypes& Exclude(TCellType t) { bits_ &= ~Bit(t); return *this; }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr std::uint64_t Bits() const { return bits_; }

private:
  static constexpr std::uint64_t Bit(TCellType t) { return std::uint64_t{1} << static_cast<int>(t); }
  std::uint64_t bits_ = 0;
};

enum TCellHAlign { haLeft, haRight, haCenter, haBeforeText, haAfterText, haFull };
enum TCellVAlign { vaTop, vaBottom, vaCenter, vaUnderText, vaAboveText, vaFull };

// The cell-drawing interface of ctInterface cells.
class IGridCellDraw {
public:
  virtual ~IGridCellDraw() = default;
  // Paints the cell (ACol a real column) of the grid into Rect.
  virtual void Draw(TCanvas& Canvas, const TRect& Rect, TQvStringGrid* Grid, bool Selected, int ARow, int ACol) = 0;
  // The size the drawing takes in the cell (text goes beside it).
  virtual int GetWidth() { return 0; }
  virtual int GetHeight() { return 0; }
  // True: drawn under the cell's text, before it; false: over it, with the other graphics.
  virtual bool IsBackground() { return false; }
};

// The record's two object-or-value slots: empty, a 32-bit value (mostly a colour) or an object of
// one of the kinds the cell types use.
using TCellSlot = std::variant<std::monostate, std::int32_t, TGraphic*, TPicture*, TStrings*, TIntList*,
                               TFilePicture*, IGridCellDraw*>;

// The record's variant: nothing, a Boolean (ctExpand) or an integer (-1 in a node).
using TCellVariant = std::variant<std::monostate, bool, int>;

bool SlotAssigned(const TCellSlot& Slot);
// The value of a value slot, 0 for any other slot.
std::int32_t SlotValue(const TCellSlot& Slot);
template <class T>
T* SlotObject(const TCellSlot& Slot) {
  const auto* p = std::get_if<T*>(&Slot);
  return p ? *p : nullptr;
}

class TBaseCellGraphic : public TPersistent {
public:
  TBaseCellGraphic() = default;
  // Frees what the record owns: CellData of ctBitmap, ctRadio, ctPicture, ctFilePicture and
  // ctBitButton when CellCreated; CellIcon of ctIcon when CellCreated; CellData of ctImages and
  // ctBalloon always; the balloon texts in CellData of ctCheckBox, ctDataCheckBox and
  // ctRadioButton when CellAngle is 1.
  ~TBaseCellGraphic() override;

  TCellType CellType() const { return cellType_; }
  void SetCellType(TCellType V);
  // How many cell graphics of kind ctSummary exist in the process: while none does, no grid has
  // a summary row, and a filter pass need not look at any row's graphic to find one.
  static int SummaryCount() { return summaryCount_.load(std::memory_order_relaxed); }
  TCellVAlign CellVAlign() const { return vAlign_; }
  void SetCellVAlign(TCellVAlign V) { vAlign_ = V; }
  TCellHAlign CellHAlign() const { return hAlign_; }
  void SetCellHAlign(TCellHAlign V) { hAlign_ = V; }
  int CellIndex() const { return index_; }
  void SetCellIndex(int V) { index_ = V; }
  bool CellTransparent() const { return transparent_; }
  void SetCellTransparent(bool V) { transparent_ = V; }
  bool CellCreated() const { return created_; }
  void SetCellCreated(bool V) { created_ = V; }
  bool CellBoolean() const { return boolean_; }
  void SetCellBoolean(bool V) { boolean_ = V; }
  int CellAngle() const { return angle_; }
  void SetCellAngle(int V) { angle_ = V; }
  double CellValue() const { return value_; }
  void SetCellValue(double V) { value_ = V; }
  int CellErrFrom() const { return errFrom_; }
  void SetCellErrFrom(int V) { errFrom_ = V; }
  int CellErrLen() const { return errLen_; }
  void SetCellErrLen(int V) { errLen_ = V; }
  const std::string& CellText() const { return text_; }
  void SetCellText(const std::string& V) { text_ = V; }
  TCheckBoxState CellCheckBoxState() const { return checkState_; }
  void SetCellCheckBoxState(TCheckBoxState V) { checkState_ = V; }

  // Not published: the kind's objects or values, and the variant.
  TCellSlot CellData;
  TCellSlot CellIcon;
  TCellVariant CellVariant;

  // Copies type, placement and the published values from another cell graphic (not CellData,
  // CellIcon, CellVariant or CellCheckBoxState); other sources are ignored. The ownership flag
  // comes along only while this record holds an object of its own; a record that holds none
  // never comes out marked as owner.
  void Assign(const TPersistent* Source) override;
  // Makes the record a ctImageList graphic with that image and placement.
  void SetImageIdx(int Index, TCellHAlign HAlign, TCellVAlign VAlign);
  // The size a ctPicture or ctFilePicture graphic is drawn in (CellAngle is the fit mode,
  // CellIndex the padding); other kinds leave Size as it is.
  void FitPictureSize(int AvailWidth, int AvailHeight, TSize& Size) const;
  // The same fit for a picture of the given size kept elsewhere (ctDataPicture).
  void FitPictureSize(int PictureWidth, int PictureHeight, int AvailWidth, int AvailHeight, TSize& Size) const;

private:
  static std::atomic<int> summaryCount_;
  TCellType cellType_ = ctNone;
  TCellVAlign vAlign_ = vaTop;
  TCellHAlign hAlign_ = haLeft;
  int index_ = 0;
  bool transparent_ = false;
  bool created_ = false;
  bool boolean_ = false;
  int angle_ = 0;
  double value_ = 0;
  int errFrom_ = 0;
  int errLen_ = 0;
  std::string text_;
  TCheckBoxState checkState_ = cbUnchecked;
};

class TCellGraphic : public TBaseCellGraphic {
public:
  const std::string& CellComment() const { return comment_; }
  void SetCellComment(const std::string& V) { comment_ = V; }
  TColor CommentColor() const { return commentColor_; }
  void SetCommentColor(TColor V) { commentColor_ = V; }

  // The base copy, and comment and comment colour from another TCellGraphic.
  void Assign(const TPersistent* Source) override;

private:
  std::string comment_;
  TColor commentColor_ = 0;
};
