/*
 * Implements a cell's graphic record: its two object-or-value slots, copying, cleanup and the size
 * of pictures. The cell type governs the rest: it decides which slot the destructor frees, and
 * whether the record counts in the process-wide number of summary graphics. Copying takes over the
 * plain values but not the slots, so two records do not come to own the same object through it.
 */
#include "ui/grid/cell_graphic.h"

#include "platform/base/strings.h"
#include "platform/graphics/bitmap.h"
#include "ui/grid/graphic_release.h"
#include "platform/graphics/picture.h"
#include "ui/core/file_picture.h"
#include "ui/core/int_list.h"

#include <cmath>

// A stored value of 0 counts as unassigned, just like an empty slot or a null pointer.
bool SlotAssigned(const TCellSlot& Slot) {
  return std::visit(
      [](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) return false;
        else if constexpr (std::is_same_v<T, std::int32_t>) return v != 0;
        else return v != nullptr;
      },
      Slot);
}

std::int32_t SlotValue(const TCellSlot& Slot) {
  const auto* v = std::get_if<std::int32_t>(&Slot);
  return v ? *v : 0;
}

namespace {

// Deletes whichever object the slot holds and empties it, so no dangling pointer stays behind;
// plain values are just dropped.
void FreeSlot(TCellSlot& slot) {
  std::visit(
      [](auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_pointer_v<T>) delete v;
      },
      slot);
  slot = std::monostate{};
}

}  // namespace

std::atomic<int> TBaseCellGraphic::summaryCount_{0};

// The count moves only when the type enters or leaves ctSummary; setting ctSummary twice adds one.
// Changes of cellType_ must go through here, or SummaryCount drifts. The slots are not touched, so
// the type held at destruction decides what is freed.
void TBaseCellGraphic::SetCellType(TCellType V) {
  if ((cellType_ == ctSummary) != (V == ctSummary)) summaryCount_.fetch_add(V == ctSummary ? 1 : -1, std::memory_order_relaxed);
  cellType_ = V;
}

TBaseCellGraphic::~TBaseCellGraphic() {
  ForgetGridMadeGraphic(this);
  if (cellType_ == ctSummary) summaryCount_.fetch_sub(1, std::memory_order_relaxed);
  // Types not listed free nothing; the drawing object of a ctInterface cell, for one, is left to
  // its owner.
  switch (cellType_) {
    case ctBitmap:
    case ctRadio:
    case ctPicture:
    case ctFilePicture:
    case ctBitButton:
      if (created_) FreeSlot(CellData);
      break;
    case ctIcon:
      if (created_) FreeSlot(CellIcon);
      break;
    case ctImages:
    case ctBalloon:
      FreeSlot(CellData);
      break;
    case ctCheckBox:
    case ctDataCheckBox:
    case ctRadioButton:
      if (angle_ == 1 && SlotAssigned(CellData)) FreeSlot(CellData);
      break;
    default:
      break;
  }
}

void TBaseCellGraphic::Assign(const TPersistent* Source) {
  const auto* src = dynamic_cast<const TBaseCellGraphic*>(Source);
  if (!src || src == this) return;
  // Alternatives 0 and 1 of TCellSlot are empty and the 32-bit value, and those above are
  // pointers, so this test depends on their order in the variant.
  const bool holdsObject = CellData.index() > 1 || CellIcon.index() > 1;
  SetCellType(src->cellType_);
  vAlign_ = src->vAlign_;
  hAlign_ = src->hAlign_;
  index_ = src->index_;
  transparent_ = src->transparent_;
  value_ = src->value_;
  angle_ = src->angle_;
  boolean_ = src->boolean_;
  errFrom_ = src->errFrom_;
  errLen_ = src->errLen_;
  text_ = src->text_;
  // The source's flag speaks of the source's objects, which are not copied.
  if (!holdsObject) created_ = false;
}

void TBaseCellGraphic::SetImageIdx(int Index, TCellHAlign HAlign, TCellVAlign VAlign) {
  SetCellType(ctImageList);
  index_ = Index;
  hAlign_ = HAlign;
  vAlign_ = VAlign;
}

// A missing picture counts as 0 by 0 and still goes through the fit below.
void TBaseCellGraphic::FitPictureSize(int AvailWidth, int AvailHeight, TSize& Size) const {
  int W = 0, H = 0;
  if (cellType_ == ctPicture) {
    const TPicture* picture = SlotObject<TPicture>(CellData);
    if (picture) {
      W = picture->Width();
      H = picture->Height();
    }
  } else if (cellType_ == ctFilePicture) {
    const TFilePicture* picture = SlotObject<TFilePicture>(CellData);
    if (picture) {
      W = picture->Width();
      H = picture->Height();
    }
  } else {
    return;
  }
  FitPictureSize(W, H, AvailWidth, AvailHeight, Size);
}

// The padding index_ is taken once from each dimension, not per side. With 100 by 60 available and
// a padding of 4, the box is 96 by 56: a 200 by 50 picture becomes 96 by 56 in mode 1 and 96 by 24
// in mode 2.
void TBaseCellGraphic::FitPictureSize(int W, int H, int AvailWidth, int AvailHeight, TSize& Size) const {
  const int w = AvailWidth - index_, h = AvailHeight - index_;
  auto round = [](double v) { return static_cast<int>(std::nearbyint(v)); };
  auto proportional = [&](bool cap) {
    // A picture dimension of 0 or less gets the ratio 1, which avoids a division by zero.
    double rw = W <= 0 ? 1.0 : static_cast<double>(w) / W;
    double rh = H <= 0 ? 1.0 : static_cast<double>(h) / H;
    if (cap) {
      rw = std::min(rw, 1.0);
      rh = std::min(rh, 1.0);
    }
    // The smaller ratio wins, so the picture fits the box in both directions.
    if (rw < rh) Size = TSize{cap ? round(W * rw) : w, round(H * rw)};
    else Size = TSize{round(W * rh), cap ? round(H * rh) : h};
  };
  switch (angle_) {
    case 1: Size = TSize{w, h}; break;
    case 2: proportional(false); break;
    case 3: Size = (W > w || H > h) ? TSize{w, h} : TSize{W, H}; break;
    case 4:
      // Mode 4 only shrinks: a 48 by 14 picture in a 96 by 56 box keeps its size, where mode 2
      // enlarges it to 96 by 28.
      if (W > w || H > h) proportional(true);
      else Size = TSize{W, H};
      break;
    default: Size = TSize{W, H}; break;
  }
}

// A source that is only a TBaseCellGraphic leaves the comment and its colour as they were.
void TCellGraphic::Assign(const TPersistent* Source) {
  TBaseCellGraphic::Assign(Source);
  if (const auto* src = dynamic_cast<const TCellGraphic*>(Source)) {
    comment_ = src->comment_;
    commentColor_ = src->commentColor_;
  }
}
