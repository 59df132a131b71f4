// The cell graphic record: ownership by kind (with counting fakes), copying and picture fitting.
#include "ui/grid/cell_graphic.h"

#include "platform/base/strings.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/picture.h"
#include "ui/core/int_list.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The counters are raised by destructors, so a test resets them before the record under test goes
// out of scope.
int freedLists = 0;
struct CountingStrings : TStringList {
  ~CountingStrings() override { ++freedLists; }
};
int freedLists2 = 0;
struct CountingIntList : TIntList {
  CountingIntList() : TIntList(0, 0) {}
  ~CountingIntList() override { ++freedLists2; }
};

int freedGraphics = 0;
struct CountingGraphic : TBitmap {
  ~CountingGraphic() override { ++freedGraphics; }
};

// One row of the ownership table: the kind, the two settings that may decide, and whether the
// record's destructor should free the list it holds.
struct OwnershipCase {
  TCellType type;
  bool created;
  int angle;
  bool freed;
};

}  // namespace

TEST(CellGraphic, FreshRecordOwnsNothing) {
  TCellGraphic g;
  EXPECT_EQ(g.CellType(), ctNone);
  EXPECT_FALSE(g.CellCreated());
  EXPECT_FALSE(SlotAssigned(g.CellData));
  EXPECT_EQ(g.CellComment(), "");
}

// What decides depends on the kind. ctRadio goes by the created flag, while the check boxes and
// ctRadioButton go by a nonzero angle. ctBalloon frees its list with neither set, and ctButton and
// ctNone leave it alone even with both.
TEST(CellGraphic, StringListsFreedAsTheKindSays) {
  const OwnershipCase cases[] = {
      {ctRadio, true, 0, true},        {ctRadio, false, 0, false},     {ctBalloon, false, 0, true},
      {ctCheckBox, false, 1, true},    {ctCheckBox, true, 0, false},   {ctDataCheckBox, false, 1, true},
      {ctRadioButton, false, 1, true}, {ctButton, true, 1, false},     {ctNone, true, 1, false},
  };
  for (const auto& c : cases) {
    freedLists = 0;
    auto* list = new CountingStrings;
    {
      TCellGraphic g;
      g.SetCellType(c.type);
      g.SetCellCreated(c.created);
      g.SetCellAngle(c.angle);
      // Held as a TStrings pointer, the list still raises the counter when freed, because its
      // destructor is virtual.
      g.CellData = static_cast<TStrings*>(list);
    }
    EXPECT_EQ(freedLists, c.freed ? 1 : 0) << "type " << c.type;
    // A list the record left alone still belongs to the test, and deleting it only in that case
    // avoids a second free.
    if (!c.freed) delete list;
  }
}

// The created flag alone is not enough: the object must also sit in the slot that the kind uses. A
// created ctIcon whose object is in CellData leaves it alone, and ctProgress frees nothing.
TEST(CellGraphic, BitmapsAndIconsFreedOnlyWhenCreated) {
  struct Case {
    TCellType type;
    bool created, inIconSlot, freed;
  } cases[] = {
      {ctBitmap, true, false, true},  {ctBitmap, false, false, false}, {ctBitButton, true, false, true},
      {ctIcon, true, true, true},     {ctIcon, false, true, false},    {ctIcon, true, false, false},
      {ctProgress, true, true, false},
  };
  for (const auto& c : cases) {
    freedGraphics = 0;
    auto* graphic = new CountingGraphic;
    {
      TCellGraphic g;
      g.SetCellType(c.type);
      g.SetCellCreated(c.created);
      (c.inIconSlot ? g.CellIcon : g.CellData) = static_cast<TGraphic*>(graphic);
    }
    EXPECT_EQ(freedGraphics, c.freed ? 1 : 0) << "type " << c.type;
    if (!c.freed) delete graphic;
  }
}

TEST(CellGraphic, ImagesListAlwaysFreedPictureOnlyWhenCreated) {
  freedLists2 = 0;
  {
    TCellGraphic g;
    g.SetCellType(ctImages);
    // CellCreated is never set here, and the list is freed all the same.
    g.CellData = static_cast<TIntList*>(new CountingIntList);
  }
  EXPECT_EQ(freedLists2, 1);

  // The unique_ptr stays the owner, so a record that freed the picture would cause a second delete
  // at the end of the test.
  auto picture = std::make_unique<TPicture>();
  {
    TCellGraphic g;
    g.SetCellType(ctPicture);
    g.CellData = picture.get();
  }
  EXPECT_EQ(picture->Width(), 0);  // still alive: not created by the record
  int changes = 0;
  {
    auto* owned = new TPicture;
    owned->OnChange = [&](TPicture&) { ++changes; };
    TCellGraphic g;
    g.SetCellType(ctPicture);
    g.SetCellCreated(true);
    g.CellData = owned;
  }  // freed here (checked by the sanitizer builds)
  SUCCEED();
}

TEST(CellGraphic, AssignCopiesValuesNotObjectsNorForeignOwnership) {
  TCellGraphic source;
  source.SetCellType(ctBitmap);
  source.SetCellCreated(true);
  source.SetCellTransparent(true);
  source.SetCellHAlign(haCenter);
  source.SetCellVAlign(vaBottom);
  source.SetCellIndex(4);
  source.SetCellAngle(90);
  source.SetCellValue(2.5);
  source.SetCellErrFrom(1);
  source.SetCellErrLen(3);
  source.SetCellText("t");
  source.SetCellCheckBoxState(cbGrayed);
  source.SetCellComment("note");
  source.SetCommentColor(clRed);
  source.CellVariant = true;
  auto* bitmapLike = new CountingStrings;  // any object: it must stay with the source
  source.SetCellType(ctRadio);
  source.CellData = static_cast<TStrings*>(bitmapLike);

  TCellGraphic copy;
  copy.Assign(&source);
  EXPECT_EQ(copy.CellType(), ctRadio);
  EXPECT_TRUE(copy.CellTransparent());
  EXPECT_EQ(copy.CellHAlign(), haCenter);
  EXPECT_EQ(copy.CellVAlign(), vaBottom);
  EXPECT_EQ(copy.CellIndex(), 4);
  EXPECT_EQ(copy.CellAngle(), 90);
  EXPECT_DOUBLE_EQ(copy.CellValue(), 2.5);
  // Both fields are checked in one number: start 1 and length 3 give 13.
  EXPECT_EQ(copy.CellErrFrom() * 10 + copy.CellErrLen(), 13);
  EXPECT_EQ(copy.CellText(), "t");
  EXPECT_EQ(copy.CellComment(), "note");
  EXPECT_EQ(copy.CommentColor(), clRed);
  // The source is grayed, but the check box state is not copied and stays at its default.
  EXPECT_EQ(copy.CellCheckBoxState(), cbUnchecked);
  // Two records holding the same object could both free it, so the slot stays empty in the copy,
  // and the created flag stays off with it.
  EXPECT_FALSE(SlotAssigned(copy.CellData));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(copy.CellVariant));
  EXPECT_FALSE(copy.CellCreated());  // holds nothing, so owns nothing

  // A record holding a shared list of its own does not become its owner by copying.
  freedLists = 0;
  // The target holds this list without owning it. If Assign switched its created flag on, the end
  // of the block could free the list and the delete below would free it again.
  auto* shared = new CountingStrings;
  {
    TCellGraphic target;
    target.SetCellType(ctRadio);
    target.CellData = static_cast<TStrings*>(shared);
    TCellGraphic owner;
    owner.SetCellType(ctRadio);
    owner.SetCellCreated(false);
    target.Assign(&owner);
    EXPECT_FALSE(target.CellCreated());
  }
  EXPECT_EQ(freedLists, 0);
  delete shared;

  TBaseCellGraphic base;
  base.SetCellText("base");
  // A base record has no comment to give, so the text changes and the earlier comment stays.
  copy.Assign(&base);  // a base record: comment stays
  EXPECT_EQ(copy.CellText(), "base");
  EXPECT_EQ(copy.CellComment(), "note");
  TStringList notAGraphic;
  copy.Assign(&notAGraphic);  // ignored
  EXPECT_EQ(copy.CellText(), "base");
}

TEST(CellGraphic, ImageIndexAndTypeSets) {
  TBaseCellGraphic g;
  // One call sets both the index and the kind.
  g.SetImageIdx(7, haRight, vaCenter);
  EXPECT_EQ(g.CellType(), ctImageList);
  EXPECT_EQ(g.CellIndex(), 7);
  const TCellTypes checks{ctCheckBox, ctDataCheckBox, ctVirtButton};
  EXPECT_TRUE(checks.Contains(ctVirtButton));
  EXPECT_FALSE(checks.Contains(ctBitmap));
  // ctVirtButton has to stay the last kind; a kind added after it breaks this check.
  EXPECT_EQ(static_cast<int>(ctVirtButton), kCellTypeCount - 1);
}

// Mode 1 stretches to the room left after padding: 100 less 10 gives 90 x 90. Mode 2 scales up or
// down and keeps the proportions, so 30 x 20 in 45 x 45 becomes 45 x 30. Modes 3 and 4 only
// shrink, 3 to the full area and 4 in proportion: 100 x 300 in 100 x 100 becomes 33 x 100, rounded
// down. Modes 0 and 7 keep the picture's own size.
TEST(CellGraphic, PictureFittingModes) {
  struct Case {
    int w, h, mode, padding, availW, availH, outW, outH;
  } cases[] = {
      {200, 100, 2, 0, 100, 100, 100, 50},  {50, 50, 4, 0, 100, 100, 50, 50},   {50, 50, 2, 0, 100, 100, 100, 100},
      {200, 100, 1, 0, 100, 80, 100, 80},   {200, 100, 3, 0, 100, 80, 100, 80}, {50, 40, 3, 0, 100, 80, 50, 40},
      {200, 100, 4, 0, 100, 100, 100, 50},  {100, 300, 4, 0, 100, 100, 33, 100}, {200, 100, 0, 0, 10, 10, 200, 100},
      {200, 100, 7, 0, 10, 10, 200, 100},   {200, 100, 1, 10, 100, 100, 90, 90}, {30, 20, 2, 0, 45, 45, 45, 30},
  };
  TBitmap bitmap;
  for (const auto& c : cases) {
    TPicture picture;
    bitmap.SetSize(c.w, c.h);
    picture.SetGraphic(&bitmap);
    TBaseCellGraphic g;
    g.SetCellType(ctPicture);
    g.CellData = &picture;
    // For a picture cell the angle field carries the fitting mode and the index field the padding.
    g.SetCellAngle(c.mode);
    g.SetCellIndex(c.padding);
    // No case expects -1, so a size that was never written fails the comparison.
    TSize size{-1, -1};
    g.FitPictureSize(c.availW, c.availH, size);
    EXPECT_EQ(size, (TSize{c.outW, c.outH})) << c.w << "x" << c.h << " mode " << c.mode;
  }
  TBaseCellGraphic other;
  other.SetCellType(ctBitmap);
  TSize size{7, 8};
  // Other kinds leave the caller's size as it was.
  other.FitPictureSize(100, 100, size);
  EXPECT_EQ(size, (TSize{7, 8}));
}

// The count of summary graphics lets a filter pass skip looking for summary rows while none
// exists: it follows every way a record becomes or stops being one.
TEST(CellGraphic, SummaryCountFollowsTypeChangesCopiesAndFreeing) {
  // The count is shared by all records, so the test compares against its starting value and not
  // against 0.
  const int before = TBaseCellGraphic::SummaryCount();
  auto a = std::make_unique<TCellGraphic>();
  auto b = std::make_unique<TCellGraphic>();
  a->SetCellType(ctSummary);
  EXPECT_EQ(TBaseCellGraphic::SummaryCount(), before + 1);
  // Setting the same kind again must not count the record twice.
  a->SetCellType(ctSummary);
  EXPECT_EQ(TBaseCellGraphic::SummaryCount(), before + 1);
  b->Assign(a.get());
  EXPECT_EQ(TBaseCellGraphic::SummaryCount(), before + 2);
  // SetImageIdx changes the kind too, so the record stops being a summary and has to leave the
  // count.
  b->SetImageIdx(1, haLeft, vaTop);
  EXPECT_EQ(TBaseCellGraphic::SummaryCount(), before + 1);
  b->SetCellType(ctSummary);
  a->SetCellType(ctNode);
  EXPECT_EQ(TBaseCellGraphic::SummaryCount(), before + 1);
  // This one is still a summary when it is freed, so its destructor has to lower the count.
  b.reset();
  EXPECT_EQ(TBaseCellGraphic::SummaryCount(), before);
  // This one became ctNode earlier and has already left the count; freeing it must not lower the
  // count again.
  a.reset();
  EXPECT_EQ(TBaseCellGraphic::SummaryCount(), before);
}
